/*
 * Gives the pages their shared plumbing: it reads fields and store keys as values, builds the
 * two-column page and turns seconds into text. Form rows are found by key: key_label tags the
 * label with the "param_name" property, row_key reads the tag back and row_field searches the rows
 * by it, so that name must stay the same in both places. The functions keep no state between
 * calls.
 */
#include "ui/room_support.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QVariant>

#include <chrono>
#include <cstdint>

#include "io/parameters.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"

namespace vantorel {

namespace {

// A scroll area that asks for the width of its content: a splitter then never makes the form
// narrower than its fields and labels need, while the height may scroll.
class InputScrollArea : public QScrollArea {
public:
    QSize minimumSizeHint() const override
    {
        // The width is the content's minimum plus the scroll bar and both frame edges, so a bar
        // that appears covers no field: content of 300, a bar of 14 and no frame give 314. The
        // height is a fixed 120, because the content can scroll vertically.
        const QWidget* content = widget();
        if (!content) return QScrollArea::minimumSizeHint();
        const int bar = verticalScrollBar()->sizeHint().width();
        return {content->minimumSizeHint().width() + bar + 2 * frameWidth(), 120};
    }
    QSize sizeHint() const override
    {
        // Prefers the full height of the content, so that the bar is needed only where the window
        // is too low for it.
        QSize hint = minimumSizeHint();
        if (widget()) hint.setHeight(widget()->sizeHint().height());
        return hint;
    }
};

QScrollArea* scroll_area_for(QWidget* content)
{
    auto* area = new InputScrollArea;
    area->setWidgetResizable(true);
    // Nothing can be reached sideways without this bar, so the form relies on the minimum width
    // that InputScrollArea asks for.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    // The area takes ownership of the content here.
    area->setWidget(content);
    return area;
}

}  // namespace

QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::filesystem::path fs_path(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

Value store_value_or_zero(std::string_view key)
{
    const Parameters& store = parameters();
    return store.has(key) ? store.get(key) : Value(0.0);
}

bool store_flag(const char* key)
{
    const Parameters& store = parameters();
    if (!store.has(key)) return false;
    const auto number = store.get(key).number();
    // A value that has no number counts as off, just like a missing key.
    return number && *number != 0.0;
}

Value field_store_value(const QWidget* field)
{
    // Each branch returns the widget's own type (bool, int or double) and so decides the kind of
    // the Value; another widget, or null, gives a default Value.
    if (auto* box = qobject_cast<const QCheckBox*>(field)) return box->isChecked();
    if (auto* spin = qobject_cast<const QSpinBox*>(field)) return spin->value();
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(field)) return spin->value();
    return {};
}

void on_field_changed(QWidget* field, QObject* context, const std::function<void()>& changed)
{
    // The lambdas hold their own copy of `changed`, and a connection ends when the field or
    // `context` is destroyed. Another kind of widget is left unconnected, without a message.
    if (auto* box = qobject_cast<QCheckBox*>(field))
        QObject::connect(box, &QCheckBox::toggled, context, [changed](bool) { changed(); });
    else if (auto* spin = qobject_cast<QSpinBox*>(field))
        QObject::connect(spin, &QSpinBox::valueChanged, context, [changed](int) { changed(); });
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(field))
        QObject::connect(spin, &QDoubleSpinBox::valueChanged, context, [changed](double) { changed(); });
}

void configure_form(QFormLayout* form)
{
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
}

QWidget* key_label(std::string_view key, const QString& text)
{
    QWidget* label = make_info_label(text, param_tooltip(key));
    label->setProperty("param_name", qstr(key));
    return label;
}

std::string row_key(const QFormLayout* form, int row)
{
    QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
    // A row that spans both columns has no label item, and a label may be a layout instead of a
    // widget; both count as a row without a key.
    if (!label || !label->widget()) return {};
    return label->widget()->property("param_name").toString().toStdString();
}

QWidget* row_field(const QFormLayout* form, std::string_view key)
{
    for (int row = 0; row < form->rowCount(); ++row) {
        // `key` should not be empty: an empty one matches the first row whose label carries no
        // key.
        if (row_key(form, row) != key) continue;
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        if (!field) return nullptr;
        // A field with a button beside it sits in a layout of the row: the field comes first.
        if (QLayout* beside = field->layout()) return beside->count() > 0 ? beside->itemAt(0)->widget() : nullptr;
        return field->widget();
    }
    return nullptr;
}

QSplitter* make_two_column_page(QWidget* page, QWidget* inputs, QWidget* outputs)
{
    auto* splitter = new QSplitter(Qt::Horizontal);
    // The inputs keep the width their form needs; the spare width goes to the plots.
    splitter->addWidget(scroll_area_for(inputs));
    splitter->addWidget(outputs);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    splitter->setHandleWidth(6);
    splitter->setChildrenCollapsible(false);
    auto* page_layout = new QHBoxLayout(page);
    page_layout->setContentsMargins(4, 4, 4, 4);
    // The layout makes `page` the parent of the splitter, which owns both columns in turn.
    page_layout->addWidget(splitter);
    return splitter;
}

bool record_flag(const Record& record, std::string_view name)
{
    if (!record.has(name)) return false;
    const RecordValue& v = record.at(name);
    // The flag may be stored as a bool, an integer or a double; a value of another kind, such as
    // text, counts as not set.
    if (const bool* b = v.get_if<bool>()) return *b;
    if (const auto* i = v.get_if<std::int64_t>()) return *i != 0;
    if (const double* d = v.get_if<double>()) return *d != 0.0;
    return false;
}

double steady_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString duration_text(double seconds)
{
    // The fraction is cut off, not rounded. Each step then takes the largest unit out and keeps
    // the rest: 90061 leaves 3661 after 1 day, 61 after 1 hour and 1 after 1 minute.
    long long s = static_cast<long long>(seconds);
    const long long days = s / 86400;
    s %= 86400;
    const long long hours = s / 3600;
    s %= 3600;
    const long long minutes = s / 60;
    s %= 60;
    QStringList parts;
    if (days > 0) parts << QString("%1 d").arg(days);
    // Once a larger unit is shown the smaller ones stay, even at zero, so 3600 reads "01 h 00 min
    // 00 sec".
    if (hours > 0 || days > 0) parts << QString("%1 h").arg(hours, 2, 10, QChar('0'));
    if (minutes > 0 || hours > 0 || days > 0) parts << QString("%1 min").arg(minutes, 2, 10, QChar('0'));
    parts << QString("%1 sec").arg(s, 2, 10, QChar('0'));
    return parts.join(' ');
}

QString finished_in_text(double seconds)
{
    return QStringLiteral("Finished in ") +
           (seconds < 60.0 ? QString::number(seconds, 'f', 1) + QStringLiteral(" s") : duration_text(seconds));
}

}  // namespace vantorel
