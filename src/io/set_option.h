#pragma once
// The headless programs' `--set KEY=VALUE` option: one store write from the command line.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/value.h"

namespace vantorel {

// A command line that cannot be understood. The message says what is wrong.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// The value of a `--set`, with the kind read off the text, first rule that matches:
//   integer: an optional sign and decimal digits, within the 64-bit range   "40", "-3", "+7"
//   real:    a finite decimal number, fixed or exponent form, whole text    "1.5", "1e-05", ".5"
//   boolean: exactly "true" or "false"
//   null:    exactly "null"
//   text:    anything else, unchanged ("abc", "", "nan", "1e999", "True")
// A sign is accepted in front of reals as well. Integers outside the 64-bit range become
// reals. "nan", "inf" and numbers too large for a double stay text: they are not usable
// numbers, and keeping them as written shows the user what was passed.
Value parse_set_value(std::string_view text);

// Splits "KEY=VALUE" at the first '=' and parses VALUE with parse_set_value. The key is
// taken as written (keys are case-sensitive). Throws UsageError when there is no '=' or
// the key is empty.
std::pair<std::string, Value> parse_set_option(std::string_view option);

}  // namespace vantorel
