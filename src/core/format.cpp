/*
 * Formats doubles through std::to_chars, which ignores the locale. The general and fixed forms
 * pass its text on, while format_real takes the shortest round-trip digits in scientific form,
 * splits them into sign, digits and exponent, and places the point itself. Non-finite values are
 * answered first in all three, as they have no exponent to split and a NaN's sign must not show.
 */
#include "core/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace vantorel {

std::string format_general(double value, int digits)
{
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    return std::string(buf, res.ptr);
}

std::string format_fixed(double value, int decimals)
{
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // More than 17 decimals carry nothing of a double; with them the largest double fits.
    char buf[400];
    // Sign, 309 integer digits, point and 17 decimals make 328 characters at most, so 400 suffice;
    // a negative count is treated as 0.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, 17));
    return std::string(buf, res.ptr);
}

std::string format_real(double value)
{
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";

    // Shortest round-trip digits in scientific form, e.g. "1.12e-05" or "-2.06e+07".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));

    // Read from the text, not by comparing with 0, so that -0.0 keeps its sign.
    const bool negative = sci.front() == '-';
    const std::size_t e_pos = sci.find('e');
    const std::string_view mantissa = sci.substr(negative ? 1 : 0, e_pos - (negative ? 1 : 0));
    // to_chars wrote the exponent: a sign and at most three digits, which from_chars reads
    // without atoi's silent failure.
    const std::string_view exponent_text = sci.substr(e_pos + 1);
    int exponent = 0;
    // from_chars accepts a minus but no plus, hence the skip.
    std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0),
                    exponent_text.data() + exponent_text.size(), exponent);

    std::string digits;  // significant digits without the point
    for (char c : mantissa)
        if (c != '.') digits += c;

    std::string out = negative ? "-" : "";
    if (exponent >= -4 && exponent < 16) {
        if (exponent < 0) {
            out += "0.";
            // 0.00123 arrives as 1.23e-03: two zeros, then 123.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const std::size_t int_len = static_cast<std::size_t>(exponent) + 1;
            // 2.06e+07 has int_len 8 and the digits 206, so five zeros and ".0" follow; 1.25e+01
            // has int_len 2 and splits into 12 and 5.
            if (digits.size() <= int_len) {
                out += digits;
                out.append(int_len - digits.size(), '0');
                out += ".0";
            } else {
                out += digits.substr(0, int_len);
                out += '.';
                out += digits.substr(int_len);
            }
        }
        return out;
    }

    out += digits.substr(0, 1);
    // A single digit takes no point: 1e-05.
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    const int abs_exp = std::abs(exponent);
    if (abs_exp < 10) out += '0';
    out += std::to_string(abs_exp);
    return out;
}

}  // namespace vantorel
