#pragma once
// Input fields of the window and the factories that bind one field to one key of the
// parameter store.

#include <QDoubleSpinBox>
#include <QFont>
#include <QGroupBox>
#include <QPixmap>
#include <QSpinBox>
#include <QString>
#include <QStyleOptionGroupBox>

#include <optional>
#include <string>

#include "core/value.h"

class QWidget;

namespace vantorel {

// Fixed width (pixels) of every input field; the method combo boxes are 40 pixels wider.
inline constexpr int INPUT_WIDTH = 130;

// A real field that shows its value in %g notation (2.06e+07, 101325, 1e-05), accepts a
// comma as decimal point, and never reacts to the mouse wheel (the wheel scrolls the page).
class CleanDoubleSpinBox : public QDoubleSpinBox {
public:
    explicit CleanDoubleSpinBox(double value = 0.0, QWidget* parent = nullptr);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// An integer field that never reacts to the mouse wheel.
class CleanSpinBox : public QSpinBox {
public:
    explicit CleanSpinBox(QWidget* parent = nullptr) : QSpinBox(parent) {}

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A group box that keeps the picture of its frame, background and title and paints from it.
// A group box is painted again wherever a child that changes lets it show through (a button
// enabled, the progress bar stepping, a text replaced); drawing its styled rounded frame and
// shaping its title each time took the window a quarter of a millisecond per paint, five or six
// times in every design search. The picture is drawn again when anything it shows changes: size,
// title, state, palette, font, style or style sheet.
class GroupBox : public QGroupBox {
public:
    explicit GroupBox(const QString& title, QWidget* parent = nullptr) : QGroupBox(title, parent) {}

    // How often the picture has been drawn (for tests).
    int pictures_drawn() const { return pictures_drawn_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the picture shows.
    struct Look {
        QSize size;
        qreal pixel_ratio = 0;
        QString title;
        QStyle::State state;
        qint64 palette = 0;
        QFont font;
        const QStyle* style = nullptr;
        QString application_style_sheet, own_style_sheet;
        friend bool operator==(const Look&, const Look&) = default;
    };
    Look look_of(const QStyleOptionGroupBox& option) const;

    QPixmap picture_;
    Look drawn_;
    int pictures_drawn_ = 0;
};

// A new input widget bound to the store key `name`, chosen by the kind of `value`: a check
// box for a boolean (and for every "show_"/"plot_" key), an integer field for an integer, a
// real field otherwise. The widget shows `value` and writes its key on every later change;
// creating it writes nothing.
QWidget* make_widget(const std::string& name, const Value& value);

// A row label: `text`, then, when `tooltip` is not empty, an "ⓘ" that shows it as its hint.
QWidget* make_info_label(const QString& text, const QString& tooltip);

// The style of an "ⓘ" hint label, and of the circled "i" that stands in for it where no
// font has the character.
extern const char* const INFO_ICON_STYLE;
extern const char* const INFO_ICON_FALLBACK_STYLE;

// The number a field shows (a check box: 1 or 0); nullopt for a widget that is not a field.
std::optional<double> field_value(const QWidget* field);
// Shows a store value in a field without change notification. Values without a number
// (null, text) leave the field as it is.
void set_field_value_silently(QWidget* field, const Value& value);

}  // namespace vantorel
