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

// Whether `key` is an on/off switch: a method or stage switch (ideal, TIC, TOP, TOPflow,
// General_flow, Get_Cf_TIC, Get_Cf_TOP, Boundary_Layer_displacement, optimize_TIC,
// optimize_TOP: integer 0/1 defaults) or a key with a boolean default (abort, the include_*
// and envelope flags, plot_contour, the show_* flags). `epsilon` has a boolean default but
// also takes an expansion ratio, so it is not a switch.
bool is_switch_key(std::string_view key);

// The value `--set KEY=VALUE` writes for `key`, with VALUE as `text`. Throws UsageError
// naming the key when the parameter store has no default for it (a misspelt key would
// otherwise be written and never read), or when the key is a switch and `text` is not
// exactly 0, 1, true or false; a switch's value is written in the kind of its default, as the
// window writes it (1 for TIC=true, true for show_points=1). Any other key's value is
// parse_set_value(text): whether a number is in range is the calculation's check.
Value checked_set_value(std::string_view key, std::string_view text);

// Splits "KEY=VALUE" at the first '=' and gives checked_set_value(KEY, VALUE). The key is
// taken as written (keys are case-sensitive). Throws UsageError when there is no '=', the
// key is empty or unknown, or a switch gets another value than 0, 1, true or false.
// Messages show the option's text with control characters escaped.
std::pair<std::string, Value> parse_set_option(std::string_view option);

}  // namespace vantorel
