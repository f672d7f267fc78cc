#pragma once
// Numbers as text, the same way everywhere (console lines, project files, reports).

#include <cstdint>
#include <string>

namespace vantorel {

// Shortest decimal text that reads back to the same double. Fixed notation when the
// decimal exponent lies in [-4, 15], with ".0" appended to integral values ("30.0",
// "20600000.0", "0.0001", "-0.0"); otherwise exponent form with a sign and at least two
// exponent digits ("1e-05", "1.12e-05", "1e+16"). Non-finite values: "inf", "-inf", "nan".
std::string format_real(double value);

// Six (or `digits`) significant digits with trailing zeros dropped, exponent form below 1e-4 and
// from 10^digits on: printf's "%g" without its locale ("-261", "100000", "1e+09", "1.12e-05",
// "inf"). The window's number fields show values this way, and texts addressed to the window
// follow them. (A window's process runs in the user's locale, where printf may write "2,8".)
std::string format_general(double value, int digits = 6);

// `decimals` digits after the point (0 to 17): printf's "%.*f" without its locale ("1.6700",
// "-0.5", "nan", "inf").
std::string format_fixed(double value, int decimals);

inline std::string format_integer(std::int64_t value) { return std::to_string(value); }

}  // namespace vantorel
