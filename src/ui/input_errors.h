#pragma once
// A refused input as the window tells it: in the words of its field (label, value as the field
// shows it, the accepted range), and as a mark on the field itself.

#include <QPointer>
#include <QString>
#include <QWidget>

class QTabWidget;

namespace vantorel {

class InputError;

// The dynamic property that marks a refused field; the style sheets draw it (ui/theme).
inline constexpr const char* REFUSED_PROPERTY = "refused";

// "Throat radius [mm] = -261 is not accepted: it must be greater than 0 and at most 100000.
// (rad_throat)": the field's label, its value, what it accepts, and the key, by which the
// console and the project file name it.
QString refusal_text(const InputError& e);

// Marks `field` as refused and gives it the focus; the mark goes with the field's next change
// of value. Null: nothing.
void mark_refused(QWidget* field);
// The field of a set of pages that is marked as refused; marking another takes the mark off it.
class RefusedFieldMark {
public:
    // Takes the mark off the field marked before, shows the page of `tabs` that holds `field`
    // and marks the field; false, with no field marked, where no page shows it (a hidden row,
    // a page not among the tabs, null).
    bool show(QTabWidget& tabs, QWidget* field);

private:
    QPointer<QWidget> marked_;
};

// Takes the mark off (null, or a field without it: nothing).
void clear_refused(QWidget* field);
bool is_marked_refused(const QWidget* field);

}  // namespace vantorel
