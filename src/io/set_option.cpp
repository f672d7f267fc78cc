#include "io/set_option.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace vantorel {
namespace {

bool all_digits(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

Value parse_set_value(std::string_view text)
{
    if (text == "true") return Value(true);
    if (text == "false") return Value(false);
    if (text == "null") return Value();

    if (text.empty()) return Value(std::string());
    // std::from_chars takes a leading '-' but no '+', so a single leading '+' is dropped here.
    std::string_view number = text;
    if (number.front() == '+') {
        number.remove_prefix(1);
        if (number.empty() || number.front() == '+' || number.front() == '-') return Value(std::string(text));
    }
    const char* first = number.data();
    const char* last = number.data() + number.size();

    const std::string_view digits = number.front() == '-' ? number.substr(1) : number;
    if (all_digits(digits)) {
        std::int64_t integer = 0;
        const auto [end, error] = std::from_chars(first, last, integer);
        if (error == std::errc() && end == last) return Value(integer);
    }

    double real = 0.0;
    const auto [end, error] = std::from_chars(first, last, real, std::chars_format::general);
    if (error == std::errc() && end == last && std::isfinite(real)) return Value(real);

    return Value(std::string(text));
}

std::pair<std::string, Value> parse_set_option(std::string_view option)
{
    const std::size_t equals = option.find('=');
    if (equals == std::string_view::npos)
        throw UsageError("--set expects KEY=VALUE, got \"" + std::string(option) + "\" (no '=')");
    if (equals == 0) throw UsageError("--set expects KEY=VALUE, got \"" + std::string(option) + "\" (the key is empty)");
    return {std::string(option.substr(0, equals)), parse_set_value(option.substr(equals + 1))};
}

}  // namespace vantorel
