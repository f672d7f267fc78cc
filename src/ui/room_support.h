#pragma once
// Helpers that the window's rooms share: fields bound to store keys, the forms and pages
// they sit in, and the flags of a result record.

#include <QString>

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/record.h"
#include "core/value.h"

class QFormLayout;
class QObject;
class QSplitter;
class QWidget;

namespace vantorel {

// The contour methods as the method box names them.
inline const QString METHOD_IDEAL = QStringLiteral("Ideal Nozzle");
inline const QString METHOD_TIC = QStringLiteral("TIC");
inline const QString METHOD_TOP = QStringLiteral("TOP");

QString qstr(std::string_view s);

std::filesystem::path fs_path(const QString& path);

// The store's value of a key, or a real 0 where the store does not know the key.
Value store_value_or_zero(std::string_view key);

// A switch of the store: present and not 0.
bool store_flag(const char* key);

// The value a field writes to its key, with the kind the field writes.
Value field_store_value(const QWidget* field);

// Calls `changed` after every value change of a field made by make_widget.
void on_field_changed(QWidget* field, QObject* context, const std::function<void()>& changed);

void configure_form(QFormLayout* form);

// A row label that carries the key of its row.
QWidget* key_label(std::string_view key, const QString& text);

// The key of a form row's label; empty for a row without one.
std::string row_key(const QFormLayout* form, int row);

// The field of the form row whose label carries `key` (where the row holds a layout, its first
// widget), or null.
QWidget* row_field(const QFormLayout* form, std::string_view key);

// Lays out `page` as the inputs (scrolled, at the width their form needs) beside the outputs,
// which take the spare width; the user moves the boundary with the splitter's handle.
QSplitter* make_two_column_page(QWidget* page, QWidget* inputs, QWidget* outputs);

// A boolean failure flag of a record: present and true.
bool record_flag(const Record& record, std::string_view name);

}  // namespace vantorel
