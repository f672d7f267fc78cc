#pragma once
// Pieces of JSON text shared by the writers of this folder (pure ASCII output), and the
// escaping of outside text inside messages.

#include <string>
#include <string_view>

#include "core/text.h"  // printable_text, for the messages about files
#include "core/value.h"

namespace vantorel {

// `text` (UTF-8) as a quoted JSON string. Quote, backslash and control characters are
// escaped (\n, \t, ... or \u00XX); every character outside ASCII is written as a \u escape,
// characters above U+FFFF as a surrogate pair. A byte that is not part of a well-formed
// UTF-8 sequence is written as U+FFFD, the replacement character.
std::string json_string(std::string_view text);

// A real as a JSON number in the program's one real format (shortest round-trip digits,
// always with a decimal point or an exponent). JSON has no NaN or infinity: those are
// written as null.
std::string json_real(double value);

// A store value as JSON: null, true / false, an integer's digits, json_real, json_string.
std::string json_value(const Value& value);


}  // namespace vantorel
