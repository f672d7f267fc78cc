#include "ui/input_errors.h"

#include <QCoreApplication>
#include <QStyle>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

#include "core/format.h"
#include "io/validation.h"
#include "ui/room_support.h"
#include "ui/vocabulary.h"

namespace vantorel {

namespace {

// Set once a field clears its own mark on change: one connection per field, however often
// it is marked.
constexpr const char* kClearsOnChange = "refused_clears_on_change";

void set_refused(QWidget* field, bool refused)
{
    if (field->property(REFUSED_PROPERTY).toBool() == refused) return;
    field->setProperty(REFUSED_PROPERTY, refused);
    // A style sheet reads dynamic properties when the widget is polished.
    field->style()->unpolish(field);
    field->style()->polish(field);
    field->update();
}

}  // namespace

QString refusal_text(const InputError& e)
{
    const RefusedInput& r = e.refused();
    // A real is shown as its field shows it ("-261", not the console's "-261.0").
    const std::string value = r.value.kind() == ValueKind::Real ? format_general(r.value.as_real()) : r.shown;
    return display_name(r.key) + QStringLiteral(" = ") + QString::fromStdString(value) +
           QStringLiteral(" is not accepted: ") + QString::fromStdString(r.requirement) + QStringLiteral(". (") +
           QString::fromStdString(r.key) + QStringLiteral(")");
}

void mark_refused(QWidget* field)
{
    if (!field) return;
    set_refused(field, true);
    field->setFocus(Qt::OtherFocusReason);
    if (field->property(kClearsOnChange).toBool()) return;
    field->setProperty(kClearsOnChange, true);
    on_field_changed(field, field, [field] { set_refused(field, false); });
}

bool RefusedFieldMark::show(QTabWidget& tabs, QWidget* field)
{
    clear_refused(marked_);
    marked_ = nullptr;
    if (!field) return false;
    // A row built while its page was shown waits for a queued show (QLayout); it is delivered
    // now, so that the field is shown at once and can take the focus.
    for (QWidget* w = field; w && w != &tabs; w = w->parentWidget())
        QCoreApplication::sendPostedEvents(w, QEvent::MetaCall);
    for (int i = 0; i < tabs.count(); ++i) {
        QWidget* page = tabs.widget(i);
        if (!page->isAncestorOf(field) || !field->isVisibleTo(page)) continue;
        tabs.setCurrentIndex(i);
        mark_refused(field);
        marked_ = field;
        return true;
    }
    return false;
}

void clear_refused(QWidget* field)
{
    if (field) set_refused(field, false);
}

bool is_marked_refused(const QWidget* field) { return field && field->property(REFUSED_PROPERTY).toBool(); }

}  // namespace vantorel
