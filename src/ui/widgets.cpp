/*
 * Builds the check boxes and number fields that edit the parameter store, and paints group boxes
 * from a kept picture. A new field is filled before its change signal is connected, so only later
 * changes reach the store, under the key the field was made with. In the other direction,
 * set_field_value_silently blocks the signals, so that showing a store value does not write it
 * back. Typed text in a real field goes through one normalisation, both when it is checked and
 * when it is read.
 */
#include "ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/format.h"
#include "io/parameters.h"

namespace vantorel {

const char* const INFO_ICON_STYLE = "QLabel { color: #555; font-weight: bold; } QLabel:hover { color: #000; }";
const char* const INFO_ICON_FALLBACK_STYLE =
    "QLabel { color: #555; font-weight: bold; font-size: 10px; border: 1px solid #555; border-radius: 7px; }"
    " QLabel:hover { color: #000; border-color: #000; }";

namespace {

constexpr double kRealLimit = 1e12;
// Below the 32-bit int maximum of 2147483647, so a value clamped to it can be cast to int.
constexpr int kIntegerLimit = 1000000000;

// A comma is a decimal point here, not a thousands separator: "1,5" reads as 1.5, and "1,000" as
// 1.
QString normalised(QString text) { return text.replace(',', '.').trimmed(); }

}  // namespace

CleanDoubleSpinBox::CleanDoubleSpinBox(double value, QWidget* parent) : QDoubleSpinBox(parent)
{
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // The spin box rounds the values it stores to this many decimals, so this comes before
    // setValue: with the default two, 1e-05 would be stored as 0.
    setDecimals(8);
    setFixedWidth(INPUT_WIDTH);
    // The toolkit's default range (0 to 99.99) would clip the value before a caller widens it.
    setRange(-kRealLimit, kRealLimit);
    setValue(value);
}

QString CleanDoubleSpinBox::textFromValue(double value) const { return QString::fromStdString(format_general(value)); }

double CleanDoubleSpinBox::valueFromText(const QString& text) const
{
    bool ok = false;
    const double value = normalised(text).toDouble(&ok);
    // The unfinished "1e", for example, keeps the current value.
    return ok ? value : this->value();
}

QValidator::State CleanDoubleSpinBox::validate(QString& text, int&) const
{
    const QString t = normalised(text);
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (ok && std::isfinite(value))
        return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    // Beginnings of a number while the user types: "", "-", "1.", "1e", "1e-".
    static const QRegularExpression partial(R"(^[+-]?(\d*\.?\d*)([eE][+-]?\d*)?$)");
    return partial.match(t).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

// Qt events arrive accepted, so an empty body would swallow the wheel; ignoring the event passes
// it on to the parent widget.
void CleanDoubleSpinBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

void CleanSpinBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

// The widget is returned without a parent, so the caller has to place or delete it.
QWidget* make_widget(const std::string& name, const Value& value)
{
    // The name is tested before the integer kind, so an integer 1 under a "show_" key gives a
    // checked box; a toggle then sets the key with a bool.
    if (value.kind() == ValueKind::Boolean || name.starts_with("show_") || name.starts_with("plot_")) {
        auto* box = new QCheckBox;
        box->setChecked(value.number().value_or(0.0) != 0.0);
        QObject::connect(box, &QCheckBox::toggled, box, [name](bool on) { parameters().set(name, on); });
        return box;
    }
    if (value.kind() == ValueKind::Integer) {
        auto* field = new CleanSpinBox;
        field->setRange(-kIntegerLimit, kIntegerLimit);
        // Clamped in 64 bits before the cast: 3000000000 shows as 1000000000, while the store
        // keeps its own number until the field changes.
        field->setValue(static_cast<int>(std::clamp<std::int64_t>(value.as_integer(), -kIntegerLimit, kIntegerLimit)));
        field->setFixedWidth(INPUT_WIDTH);
        QObject::connect(field, &QSpinBox::valueChanged, field, [name](int v) { parameters().set(name, v); });
        return field;
    }
    auto* field = new CleanDoubleSpinBox(value.number().value_or(0.0));
    // Fewer decimals than the constructor sets: 1.23456789 is held as 1.234568. This rounding
    // happens before the connection, so it does not reach the store.
    field->setDecimals(6);
    field->setRange(-kRealLimit, kRealLimit);
    field->setValue(value.number().value_or(0.0));
    field->setFixedWidth(INPUT_WIDTH);
    QObject::connect(field, &QDoubleSpinBox::valueChanged, field, [name](double v) { parameters().set(name, v); });
    return field;
}

QWidget* make_info_label(const QString& text, const QString& tooltip)
{
    auto* container = new QWidget;
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new QLabel(text));
    if (!tooltip.isEmpty()) {
        auto* info = new QLabel(QStringLiteral("ⓘ"));
        info->setCursor(Qt::PointingHandCursor);
        info->setToolTip(tooltip);
        info->setStyleSheet(INFO_ICON_STYLE);
        if (!QFontMetrics(info->font()).inFontUcs4(0x24D8)) {
            // Without a font that has the circled i, the circle is drawn around a plain "i".
            info->setText(QStringLiteral("i"));
            info->setAlignment(Qt::AlignCenter);
            // The 15 pixel square and the 7 pixel border radius of the fallback style together
            // make the circle; change them together.
            info->setFixedSize(15, 15);
            info->setStyleSheet(INFO_ICON_FALLBACK_STYLE);
        }
        layout->addWidget(info);
    }
    layout->addStretch();
    return container;
}

std::optional<double> field_value(const QWidget* field)
{
    // The casts name Qt's own classes because the Clean types declare no Q_OBJECT. A null field
    // fails all three and gives nullopt.
    if (auto* box = qobject_cast<const QCheckBox*>(field)) return box->isChecked() ? 1.0 : 0.0;
    if (auto* spin = qobject_cast<const QSpinBox*>(field)) return spin->value();
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(field)) return spin->value();
    return std::nullopt;
}

void set_field_value_silently(QWidget* field, const Value& value)
{
    const auto number = value.number();
    if (!field || !number) return;
    // Holds until the function returns. Without it, the lambda from make_widget would write the
    // clamped or rounded number over the store's exact one.
    const QSignalBlocker block(field);
    if (auto* box = qobject_cast<QCheckBox*>(field))
        box->setChecked(*number != 0.0);
    else if (auto* spin = qobject_cast<QSpinBox*>(field))
        spin->setValue(static_cast<int>(std::clamp(*number, -1e9, 1e9)));
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(field))
        spin->setValue(*number);
}

GroupBox::Look GroupBox::look_of(const QStyleOptionGroupBox& option) const
{
    // The style sheets in force: the application's (the theme) and the box's own.
    const auto* app = qobject_cast<const QApplication*>(QCoreApplication::instance());
    // Filled by position, so the order must follow the members of Look. Anything more the drawing
    // comes to depend on belongs here too, or paintEvent would go on showing an old picture.
    return Look{size(),
                devicePixelRatioF(),
                option.text,
                option.state,
                palette().cacheKey(),
                font(),
                style(),
                app ? app->styleSheet() : QString(),
                styleSheet()};
}

void GroupBox::paintEvent(QPaintEvent* event)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const Look now = look_of(option);
    if (picture_.isNull() || !(now == drawn_)) {
        // Sized in device pixels to stay sharp on scaled screens: a 200 by 100 box at ratio 1.5
        // gets 300 by 150.
        picture_ = QPixmap(size() * now.pixel_ratio);
        picture_.setDevicePixelRatio(now.pixel_ratio);
        // A new pixmap has undefined contents, and what the style leaves unpainted must let the
        // parent show through.
        picture_.fill(Qt::transparent);
        QPainter painter(&picture_);
        // As a painter begun on the box itself starts.
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.setLayoutDirection(layoutDirection());
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
        drawn_ = now;
        ++pictures_drawn_;
    }
    QPainter painter(this);
    // Copies just the exposed parts. The target is in logical pixels and the source in device
    // pixels: at ratio 1.5, a 40 by 30 rectangle at (10, 20) is taken from (15, 30) with size 60
    // by 45.
    for (const QRect& rect : event->region())
        painter.drawPixmap(rect, picture_,
                           QRectF(QPointF(rect.topLeft()) * now.pixel_ratio, QSizeF(rect.size()) * now.pixel_ratio));
}

}  // namespace vantorel
