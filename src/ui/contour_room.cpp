#include "ui/contour_room.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <span>

#include "core/record.h"
#include "io/atomic_file.h"
#include "io/dxf.h"
#include "io/efficiency_report.h"
#include "io/error_estimate_text.h"
#include "io/parameters.h"
#include "io/validation.h"
#include "ui/parameter_tabs.h"
#include "ui/plot_widget.h"
#include "ui/room_support.h"
#include "ui/widgets.h"

namespace vantorel {

namespace {

const char* const kBoundaryLayerHint =
    "Please provide valid 'mu_0', 'S' (> 0) and 'T_ref' to enable Boundary Layer calculation.";

// The wall of a contour record, when it holds both coordinate sequences.
bool has_wall(const Record& record)
{
    return record.has("contour_x") && record.has("contour_y") &&
           record.kind("contour_x") == RecordValue::Kind::Sequence &&
           record.kind("contour_y") == RecordValue::Kind::Sequence;
}

// The record of the last contour run when it holds a wall; otherwise says why not.
const Record* exportable_contour(QWidget* parent, const std::optional<CalculationResult>& last_result)
{
    const Record* record = last_result ? std::get_if<Record>(&*last_result) : nullptr;
    if (!last_result || (record && record->size() == 0)) {
        QMessageBox::warning(parent, QStringLiteral("Export failed"),
                             QStringLiteral("No contour data available. Run a calculation first."));
        return nullptr;
    }
    if (!record || !has_wall(*record)) {
        QMessageBox::warning(parent, QStringLiteral("Export failed"),
                             QStringLiteral("Contour data not found in result."));
        return nullptr;
    }
    return record;
}

}  // namespace

ContourRoom::ContourRoom(QMainWindow& window, QWidget* parent) : QWidget(parent), window_(window)
{
    // Left column: method, options, parameters and the two runs.
    auto* left = new QWidget;
    auto* left_layout = new QVBoxLayout(left);

    auto* generation_box = new QGroupBox(QStringLiteral("Contour Generation"));
    auto* generation = new QVBoxLayout(generation_box);
    auto* method_row = new QHBoxLayout;
    method_row->addWidget(new QLabel(QStringLiteral("Method:")));
    method_combo_ = new QComboBox;
    method_combo_->setFixedWidth(INPUT_WIDTH + 40);
    method_combo_->addItems({METHOD_IDEAL, METHOD_TIC, METHOD_TOP});
    method_row->addWidget(method_combo_);
    method_row->addStretch();
    generation->addLayout(method_row);

    topflow_checkbox_ = new QCheckBox(QStringLiteral("Include Flowfield Calculation"));
    connect(topflow_checkbox_, &QCheckBox::toggled, this, &ContourRoom::on_topflow_toggled);
    generation->addWidget(topflow_checkbox_);
    bl_checkbox_ = new QCheckBox(QStringLiteral("Include Boundary Layer Displacement"));
    connect(bl_checkbox_, &QCheckBox::toggled, this, &ContourRoom::on_boundary_layer_toggled);
    generation->addWidget(bl_checkbox_);

    param_tabs_ = new ParameterTabs;
    connect(param_tabs_, &ParameterTabs::viscosity_edited, this, &ContourRoom::validate_bl_enablement);
    generation->addWidget(param_tabs_);

    start_button_ = new QPushButton(QStringLiteral("Generate Contour"));
    connect(start_button_, &QPushButton::clicked, this, &ContourRoom::run_contour);
    generation->addWidget(start_button_);
    left_layout->addWidget(generation_box);
    left_layout->addSpacing(20);

    auto* efficiency_box = new QGroupBox(QStringLiteral("Efficiency Evaluation"));
    auto* efficiency = new QVBoxLayout(efficiency_box);
    eff_output_ = new QTextEdit;
    eff_output_->setReadOnly(true);
    eff_output_->setAcceptRichText(false);
    eff_output_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    eff_output_->setMinimumHeight(250);
    eff_output_->setPlaceholderText(QStringLiteral("Efficiency results will be shown here"));
    efficiency->addWidget(eff_output_);
    run_eff_button_ = new QPushButton(QStringLiteral("Run Efficiency Calculation"));
    connect(run_eff_button_, &QPushButton::clicked, this, &ContourRoom::run_efficiency);
    efficiency->addWidget(run_eff_button_);
    left_layout->addWidget(efficiency_box);
    left_layout->addStretch();

    // Right column: the plot with its tools and the two exports.
    auto* right = new QWidget;
    auto* right_layout = new QVBoxLayout(right);
    plot_widget_ = new PlotWidget;
    plot_widget_->setMinimumHeight(360);
    plot_toolbar_ = new CustomToolbar(plot_widget_, this);
    right_layout->addWidget(plot_toolbar_);
    right_layout->addWidget(plot_widget_, 1);
    auto* export_row = new QHBoxLayout;
    export_row->addStretch();
    export_eff_button_ = new QPushButton(QStringLiteral("Export Efficiency Data"));
    export_eff_button_->setEnabled(false);
    connect(export_eff_button_, &QPushButton::clicked, this, &ContourRoom::export_efficiency_data);
    export_row->addWidget(export_eff_button_);
    export_contour_button_ = new QPushButton(QStringLiteral("Export Contour"));
    export_contour_button_->setEnabled(false);
    connect(export_contour_button_, &QPushButton::clicked, this, &ContourRoom::export_contour_dxf);
    export_row->addWidget(export_contour_button_);
    export_row->addStretch();
    right_layout->addLayout(export_row);

    make_two_column_page(this, left, right);

    connect(method_combo_, &QComboBox::currentTextChanged, this, &ContourRoom::on_method_changed);
    on_method_changed(METHOD_IDEAL);
    topflow_checkbox_->hide();
}

// ---------------------------------------------------------------------------------------
// Method and options

void ContourRoom::set_method(const QString& method) { method_combo_->setCurrentText(method); }

QString ContourRoom::method() const { return method_combo_->currentText(); }

void ContourRoom::apply_method(const QString& method)
{
    {
        const QSignalBlocker block(method_combo_);
        method_combo_->setCurrentText(method);
    }
    on_method_changed(method);
}

void ContourRoom::on_method_changed(const QString& method)
{
    Parameters& store = parameters();
    const bool tic = method == METHOD_TIC;
    const bool top = method == METHOD_TOP;
    const bool viscous = tic || top;

    for (const char* key : {"ideal", "TIC", "TOP", "max_length", "max_length_percent", "max_width", "ER", "exit_angle"})
        store.set(key, 0);
    if (method == METHOD_IDEAL) store.set("ideal", 1);
    if (tic) store.set("TIC", 1);
    if (top) store.set("TOP", 1);

    topflow_checkbox_->setVisible(top);
    topflow_checkbox_->setChecked(false);
    store.set("TOPflow", 0);
    param_tabs_->set_flowfield_plot_enabled(!top);

    bl_checkbox_->setVisible(viscous);
    validate_bl_enablement();
    if (!viscous) bl_checkbox_->setChecked(false);

    // The method's own pages; the truncation page sets its default criterion in the store.
    param_tabs_->show_method(method);
    update_viscosity_enablement();
}

void ContourRoom::on_topflow_toggled(bool state)
{
    parameters().set("TOPflow", state ? 1 : 0);
    if (store_flag("TOP")) param_tabs_->set_flowfield_plot_enabled(state);
}

void ContourRoom::on_boundary_layer_toggled(bool state)
{
    parameters().set("Boundary_Layer_displacement", state ? 1 : 0);
    if (store_flag("TOP") && state && !topflow_checkbox_->isChecked()) topflow_checkbox_->setChecked(true);
    update_viscosity_enablement();
}

void ContourRoom::update_viscosity_enablement()
{
    const QString method = this->method();
    const bool viscous = method == METHOD_TIC || method == METHOD_TOP;
    // The fields follow the boundary-layer box; while the box is disabled for invalid
    // viscosity data they stay editable, so the data can be corrected.
    param_tabs_->set_viscosity_enabled(viscous && (bl_checkbox_->isChecked() || !bl_checkbox_->isEnabled()));
}

void ContourRoom::validate_bl_enablement()
{
    const QString method = this->method();
    const bool enabled = (method == METHOD_TIC || method == METHOD_TOP) && param_tabs_->viscosity_valid();
    bl_checkbox_->setEnabled(enabled);
    if (enabled) {
        bl_checkbox_->setToolTip(QString());
    } else {
        bl_checkbox_->setChecked(false);
        bl_checkbox_->setToolTip(QString::fromUtf8(kBoundaryLayerHint));
    }
    update_viscosity_enablement();
}

void ContourRoom::show_store_values()
{
    {
        const QSignalBlocker block(method_combo_);
        method_combo_->setCurrentText(store_flag("TIC") ? METHOD_TIC : store_flag("TOP") ? METHOD_TOP : METHOD_IDEAL);
    }
    topflow_checkbox_->setChecked(store_flag("TOPflow"));
    bl_checkbox_->setChecked(store_flag("Boundary_Layer_displacement"));
    param_tabs_->show_store_values(method());
    validate_bl_enablement();
}

// ---------------------------------------------------------------------------------------
// Runs

// The one call of the calculations from this page: they read the store and draw into the plot.
std::optional<CalculationResult> ContourRoom::calculate() { return dispatch::main(plot_widget_->ax()); }

void ContourRoom::show_calculation_error(const QString& what)
{
    QMessageBox::critical(&window_, QStringLiteral("Calculation Error"), what);
}

// The status bar tells how far the result of a run may still move as n_lines grows; a run
// without such an estimate leaves it empty, so no estimate of an earlier design remains.
void ContourRoom::show_error_estimate(const std::optional<CalculationResult>& result)
{
    const Record* record = result ? std::get_if<Record>(&*result) : nullptr;
    const auto line = record ? error_estimate_text(*record, parameters().get_int("n_lines")) : std::nullopt;
    if (line)
        window_.statusBar()->showMessage(QString::fromStdString(*line));
    else
        window_.statusBar()->clearMessage();
}

// What a failed run must not take away: the last good result, its plot, report and exports.
struct ContourRoom::ShownResult {
    std::optional<CalculationResult> result;
    AxesSnapshot plot;
    QString report, status;
    bool contour_exportable, report_exportable;
};

ContourRoom::ShownResult ContourRoom::take_shown_result()
{
    return {last_result_,
            plot_widget_->ax()->snapshot(),
            eff_output_->toPlainText(),
            window_.statusBar()->currentMessage(),
            export_contour_button_->isEnabled(),
            export_eff_button_->isEnabled()};
}

void ContourRoom::put_back(ShownResult shown)
{
    last_result_ = std::move(shown.result);
    plot_widget_->ax()->restore(shown.plot);
    plot_widget_->draw();
    eff_output_->setPlainText(shown.report);
    if (!shown.status.isEmpty()) window_.statusBar()->showMessage(shown.status);
    export_contour_button_->setEnabled(shown.contour_exportable);
    export_eff_button_->setEnabled(shown.report_exportable);
}

void ContourRoom::run_contour()
{
    ShownResult before = take_shown_result();
    window_.statusBar()->clearMessage();
    export_contour_button_->setEnabled(false);
    export_eff_button_->setEnabled(false);
    eff_output_->clear();
    plot_widget_->clear();
    parameters().set("General_flow", 0);

    last_result_.reset();
    try {
        last_result_ = calculate();
        // A failed or non-physical design is an error, not a result to export. (The TOP
        // flow's breakdown has its own message box below.)
        const Record* r = last_result_ ? std::get_if<Record>(&*last_result_) : nullptr;
        const bool top_breakdown =
            r && (record_flag(*r, "Error_no_exit_point") || record_flag(*r, "Error_too_high_mach"));
        if (last_result_ && !top_breakdown) validate_result(*last_result_);
    } catch (const std::exception& e) {
        put_back(std::move(before));  // the last good design stays shown and exportable
        show_calculation_error(QString::fromStdString(e.what()));
        return;
    }

    const Record* record = last_result_ ? std::get_if<Record>(&*last_result_) : nullptr;
    if (record && record->size() > 0 && has_wall(*record)) export_contour_button_->setEnabled(true);
    show_error_estimate(last_result_);

    if (store_flag("TOPflow") && record &&
        (record_flag(*record, "Error_no_exit_point") || record_flag(*record, "Error_too_high_mach"))) {
        QMessageBox box(&window_);
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Contour Generation Error"));
        box.setText(QStringLiteral("No valid exit point found for TOP method."));
        // Why the flow field has no valid flow, where it says so.
        const QString why = record->has("failure_reason") && record->kind("failure_reason") == RecordValue::Kind::Text
                                ? QString::fromStdString(record->text("failure_reason")) + QStringLiteral("\n\n")
                                : QString();
        box.setInformativeText(why + QStringLiteral("Contour generation cannot be completed.\n\nTIP:\n"
                                                    "• Reduce the exit Mach number\n"
                                                    "• Increase the max. wall angle\n"
                                                    "• Increase the Resolution"));
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        export_contour_button_->setEnabled(false);
    }
    plot_widget_->draw();
}

void ContourRoom::append_report_text(const QString& text)
{
    QTextCursor cursor(eff_output_->document());
    cursor.movePosition(QTextCursor::End);
    if (!eff_output_->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(text);
}

void ContourRoom::run_efficiency()
{
    ShownResult before = take_shown_result();
    plot_widget_->clear();
    eff_output_->clear();
    window_.statusBar()->clearMessage();
    // The evaluation of the chosen contour, asked for without touching the store's switches.
    const bool tic = store_flag("TIC"), top = store_flag("TOP");
    QString error;
    EfficiencyReport report;
    try {
        const std::optional<CalculationResult> result = dispatch::efficiency(plot_widget_->ax());
        // A TOP breakdown keeps its report lines; other failed or non-finite results are errors.
        if (result && !top) validate_result(*result);
        const Record* record = result ? std::get_if<Record>(&*result) : nullptr;
        report = efficiency_report(record, store_flag("ideal"), tic, top, store_flag("Boundary_Layer_displacement"));
        show_error_estimate(result);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    plot_widget_->draw();
    if (!error.isEmpty()) {
        put_back(std::move(before));
        show_calculation_error(error);
        return;
    }
    if (!report.text.empty()) append_report_text(QString::fromStdString(report.text));
    export_eff_button_->setEnabled(report.exportable);
}

QString ContourRoom::report_text() const { return eff_output_->toPlainText(); }

bool ContourRoom::contour_exportable() const { return export_contour_button_->isEnabled(); }

bool ContourRoom::report_exportable() const { return export_eff_button_->isEnabled(); }

// ---------------------------------------------------------------------------------------
// Exports

QString ContourRoom::proposed_contour_name() const
{
    const bool bl = store_flag("Boundary_Layer_displacement");
    if (store_flag("ideal")) return QStringLiteral("Nozzle_Contour_Ideal");
    if (store_flag("TIC") && bl) return QStringLiteral("Nozzle_Contour_TIC_BL");
    if (store_flag("TIC")) return QStringLiteral("Nozzle_Contour_TIC");
    if (store_flag("TOP") && bl) return QStringLiteral("Nozzle_Contour_TOP_BL");
    if (store_flag("TOP")) return QStringLiteral("Nozzle_Contour_TOP");
    return QStringLiteral("Nozzle_Contour");
}

void ContourRoom::export_contour_dxf()
{
    if (!exportable_contour(&window_, last_result_)) return;
    const QString path = QFileDialog::getSaveFileName(&window_, QStringLiteral("Export Nozzle Contour (DXF)"),
                                                      proposed_contour_name() + QStringLiteral(".dxf"),
                                                      QStringLiteral("DXF Files (*.dxf)"));
    if (!path.isEmpty()) export_contour_dxf_to(path);
}

void ContourRoom::export_contour_dxf_to(QString path)
{
    const Record* record = exportable_contour(&window_, last_result_);
    if (!record) return;
    if (!path.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive)) path += QLatin1String(".dxf");
    const Sequence& x = record->sequence("contour_x");
    const Sequence& y = record->sequence("contour_y");
    const std::size_t n = std::min(x.size(), y.size());
    try {
        write_contour_dxf(fs_path(path), std::span<const double>(x.data(), n), std::span<const double>(y.data(), n));
    } catch (const std::exception& e) {
        QMessageBox::critical(&window_, QStringLiteral("DXF Export Error"), QString::fromStdString(e.what()));
        return;
    }
    QMessageBox::information(&window_, QStringLiteral("Export successful"),
                             QStringLiteral("Contour exported to:\n") + path);
}

void ContourRoom::export_efficiency_data()
{
    if (eff_output_->toPlainText().trimmed().isEmpty()) {
        QMessageBox::warning(&window_, QStringLiteral("Export failed"),
                             QStringLiteral("No efficiency data available to export."));
        return;
    }
    const QString path = QFileDialog::getSaveFileName(&window_, QStringLiteral("Export Efficiency Data"),
                                                      QStringLiteral("Nozzle_Efficiency_Data.txt"),
                                                      QStringLiteral("Text Files (*.txt)"));
    if (!path.isEmpty()) export_efficiency_data_to(path);
}

void ContourRoom::export_efficiency_data_to(QString path)
{
    const QString text = eff_output_->toPlainText();
    if (text.trimmed().isEmpty()) {
        QMessageBox::warning(&window_, QStringLiteral("Export failed"),
                             QStringLiteral("No efficiency data available to export."));
        return;
    }
    if (!path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) path += QLatin1String(".txt");
    try {
        write_file_atomically(fs_path(path), text.toUtf8().toStdString());
    } catch (const std::exception& e) {
        QMessageBox::critical(&window_, QStringLiteral("Export error"), QString::fromStdString(e.what()));
        return;
    }
    QMessageBox::information(&window_, QStringLiteral("Export successful"),
                             QStringLiteral("Efficiency data exported to:\n") + QFileInfo(path).absoluteFilePath());
}

}  // namespace vantorel
