/*
 * Lets the user choose how a contour is exported and keeps that choice between runs. One table
 * ties each format to its name, suffix and file filter, and the settings code, the dialog and the
 * suffix and filter lookups all read it. A choice travels from the settings into the dialog's
 * widgets, is read back from them, and can then be stored again; the dialog itself writes neither
 * the settings nor a file. The convergent section fields stand apart: they work on the design's
 * store and are not part of the returned choice.
 */
#include "ui/export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <array>

#include "ui/recent_projects.h"
#include "ui/room_support.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"

namespace vantorel {

namespace {

struct FormatRow {
    ExportFormat format;
    const char* name;    // as the dialog and the settings name it
    const char* suffix;  // with its dot
    const char* filter;
};

// The row order is the order of the entries in the dialog, and the first row is also the fallback
// for a format without a row. A new format needs a row here before the dialog can offer it.
constexpr std::array<FormatRow, 5> kFormats = {{
    {ExportFormat::Dxf, "DXF drawing", ".dxf", "DXF drawing (*.dxf)"},
    {ExportFormat::Step, "STEP solid model", ".step", "STEP (*.step *.stp)"},
    {ExportFormat::Iges, "IGES surface model", ".igs", "IGES (*.igs *.iges)"},
    {ExportFormat::Stl, "STL mesh", ".stl", "STL mesh (*.stl)"},
    {ExportFormat::Csv, "CSV wall table", ".csv", "CSV (*.csv)"},
}};

const FormatRow& row_of(ExportFormat format)
{
    for (const FormatRow& r : kFormats)
        if (r.format == format) return r;
    // Reached only for a value that no row holds; callers then get the DXF row, so the returned
    // reference is valid in every case.
    return kFormats[0];
}

}  // namespace

QString export_suffix(ExportFormat format) { return QString::fromLatin1(row_of(format).suffix); }
QString export_filter(ExportFormat format) { return QString::fromLatin1(row_of(format).filter); }

// Starts from the defaults of ExportChoice and replaces what the settings hold, so a first run
// gives DXF, no thickness and a tolerance of 0.05 mm.
ExportChoice last_export_choice()
{
    QSettings settings = program_settings();
    ExportChoice c;
    const QString name = settings.value(QStringLiteral("export/format")).toString();
    // The format is stored by its name, not by its number, so reordering the enum keeps old
    // settings readable. A missing or unknown name matches no row and leaves DXF; renaming a row
    // has the same effect on a choice stored under the old name.
    for (const FormatRow& r : kFormats)
        if (name == QLatin1String(r.name)) c.format = r.format;
    c.thickness_mm = settings.value(QStringLiteral("export/thickness_mm"), c.thickness_mm).toDouble();
    c.chord_tolerance_mm = settings.value(QStringLiteral("export/chord_tolerance_mm"), c.chord_tolerance_mm).toDouble();
    const int wall = settings.value(QStringLiteral("export/dxf_wall"), 0).toInt();
    // The numbers 1 and 2 are those written by remember_export_choice; 0, unreadable text or any
    // other number, such as 7, gives the plain polyline.
    c.dxf_wall = wall == 1 ? WallForm::Spline : wall == 2 ? WallForm::DensePolyline : WallForm::Polyline;
    c.dxf_axis = settings.value(QStringLiteral("export/dxf_axis"), false).toBool();
    c.dxf_throat = settings.value(QStringLiteral("export/dxf_throat"), false).toBool();
    // Written as a negated comparison so that NaN is caught too, since every comparison with NaN
    // is false. Unreadable text converts to 0 and so also ends at 0.05.
    if (!(c.chord_tolerance_mm > 0.0)) c.chord_tolerance_mm = 0.05;
    // Unlike the tolerance, a thickness of 0 is a valid choice and is kept; only negative values
    // and NaN are reset.
    if (!(c.thickness_mm >= 0.0)) c.thickness_mm = 0.0;
    return c;
}

void remember_export_choice(const ExportChoice& c)
{
    QSettings settings = program_settings();
    settings.setValue(QStringLiteral("export/format"), QString::fromLatin1(row_of(c.format).name));
    settings.setValue(QStringLiteral("export/thickness_mm"), c.thickness_mm);
    settings.setValue(QStringLiteral("export/chord_tolerance_mm"), c.chord_tolerance_mm);
    // These numbers stay in the user's settings between runs, so they must keep their meaning: 1
    // spline, 2 densified polyline, 0 plain polyline.
    settings.setValue(QStringLiteral("export/dxf_wall"), c.dxf_wall == WallForm::Spline          ? 1
                                                         : c.dxf_wall == WallForm::DensePolyline ? 2
                                                                                                 : 0);
    settings.setValue(QStringLiteral("export/dxf_axis"), c.dxf_axis);
    settings.setValue(QStringLiteral("export/dxf_throat"), c.dxf_throat);
}

// Fills every widget from `initial` before the format and wall signals are connected, then sets
// the enabled state once at the end. The widgets are made without a parent; the layouts hand them
// to the dialog, which deletes them.
ExportDialog::ExportDialog(const ExportChoice& initial, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Export contour"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    format_ = new QComboBox;
    // Each entry carries its enum value as item data, so the format is found by value and the
    // table need not follow the order of the enum.
    for (const FormatRow& r : kFormats) format_->addItem(QString::fromLatin1(r.name), static_cast<int>(r.format));
    format_->setCurrentIndex(format_->findData(static_cast<int>(initial.format)));
    form->addRow(QStringLiteral("Format"), format_);

    // The convergent section: fields bound to its store keys, like every design field.
    for (const char* key : {"convergent_section", "chamber_radius", "convergent_half_angle_deg",
                            "convergent_throat_arc_radius", "chamber_arc_radius"}) {
        QWidget* field = make_widget(key, store_value_or_zero(key));
        form->addRow(make_info_label(display_name(key), param_tooltip(key)), field);
        // The first key of the list becomes the switch for the section and the four after it the
        // fields it governs, so "convergent_section" must stay in front.
        if (convergent_ == nullptr)
            convergent_ = field;
        else
            convergent_fields_.push_back(field);
    }
    if (auto* box = qobject_cast<QCheckBox*>(convergent_))
        connect(box, &QCheckBox::toggled, this, &ExportDialog::update_enablement);

    thickness_ = new QDoubleSpinBox;
    thickness_->setRange(0.0, 1e4);
    // The decimals are set before the value because setValue rounds to the decimals in force: with
    // the default of two, a thickness of 1.125 would lose its last digit.
    thickness_->setDecimals(3);
    thickness_->setValue(initial.thickness_mm);
    thickness_->setToolTip(QStringLiteral("0: the flow surface alone; above 0: a solid wall of this thickness"));
    form->addRow(QStringLiteral("Wall thickness [mm]"), thickness_);

    tolerance_ = new QDoubleSpinBox;
    // The lower limit keeps the tolerance above zero. A stored value outside the range is moved to
    // the nearest limit, so 250 is shown as 100.
    tolerance_->setRange(0.0001, 100.0);
    tolerance_->setDecimals(4);
    tolerance_->setValue(initial.chord_tolerance_mm);
    tolerance_->setToolTip(QStringLiteral("Largest distance of a straight chord from the smooth wall"));
    form->addRow(QStringLiteral("Chord tolerance [mm]"), tolerance_);

    dxf_wall_ = new QComboBox;
    // The position of each entry is its code in the settings, in choice() and in
    // update_enablement; moving one changes what all three mean.
    dxf_wall_->addItems({QStringLiteral("Polyline through the computed points"),
                         QStringLiteral("Spline through the points"),
                         QStringLiteral("Polyline densified to the chord tolerance")});
    dxf_wall_->setCurrentIndex(initial.dxf_wall == WallForm::Spline          ? 1
                               : initial.dxf_wall == WallForm::DensePolyline ? 2
                                                                             : 0);
    form->addRow(QStringLiteral("DXF wall"), dxf_wall_);
    dxf_axis_ = new QCheckBox(QStringLiteral("Axis line (layer AXIS)"));
    dxf_axis_->setChecked(initial.dxf_axis);
    form->addRow(QString(), dxf_axis_);
    dxf_throat_ = new QCheckBox(QStringLiteral("Throat marker (layer THROAT)"));
    dxf_throat_->setChecked(initial.dxf_throat);
    form->addRow(QString(), dxf_throat_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Choose file…"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected only now because the slot uses all the option widgets, which must exist before a
    // change can reach it.
    connect(format_, &QComboBox::currentIndexChanged, this, &ExportDialog::update_enablement);
    connect(dxf_wall_, &QComboBox::currentIndexChanged, this, &ExportDialog::update_enablement);
    update_enablement();
}

// Reads every widget, enabled or not, so options the chosen format does not use keep their values
// and are remembered with the rest.
ExportChoice ExportDialog::choice() const
{
    ExportChoice c;
    c.format = static_cast<ExportFormat>(format_->currentData().toInt());
    c.thickness_mm = thickness_->value();
    c.chord_tolerance_mm = tolerance_->value();
    const int wall = dxf_wall_->currentIndex();
    c.dxf_wall = wall == 1 ? WallForm::Spline : wall == 2 ? WallForm::DensePolyline : WallForm::Polyline;
    c.dxf_axis = dxf_axis_->isChecked();
    c.dxf_throat = dxf_throat_->isChecked();
    return c;
}

void ExportDialog::update_enablement()
{
    // Only the options the chosen format uses can be changed.
    const ExportFormat f = static_cast<ExportFormat>(format_->currentData().toInt());
    const bool dxf = f == ExportFormat::Dxf;
    thickness_->setEnabled(f == ExportFormat::Step || f == ExportFormat::Iges || f == ExportFormat::Stl);
    // STL always needs the tolerance, DXF only for the densified wall: DXF with entry 2 enables
    // the field, DXF with entry 0 or 1 disables it.
    tolerance_->setEnabled(f == ExportFormat::Stl || (dxf && dxf_wall_->currentIndex() == 2));
    dxf_wall_->setEnabled(dxf);
    dxf_axis_->setEnabled(dxf);
    dxf_throat_->setEnabled(dxf);
    // The CSV table is the designed wall with its flow values; the other formats draw the
    // whole profile.
    convergent_->setEnabled(f != ExportFormat::Csv);
    // If the switch is not a check box, the cast gives null and the fields below it stay disabled.
    const auto* box = qobject_cast<const QCheckBox*>(convergent_);
    for (QWidget* field : convergent_fields_) field->setEnabled(f != ExportFormat::Csv && box && box->isChecked());
}

}  // namespace vantorel
