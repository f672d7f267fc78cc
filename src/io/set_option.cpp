/*
 * Turns one KEY=VALUE argument into a key and a typed value. The argument is split first, then the
 * key is looked up in the parameter defaults, and the key decides how the text is read: switches
 * accept four spellings, other keys take the kind the text suggests. Bad input is reported by
 * throwing UsageError, with the quoted text passed through printable_text. Nothing is stored here;
 * the caller gets the pair.
 */
#include "io/set_option.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include "io/json_text.h"
#include "io/parameters.h"

namespace vantorel {
namespace {

bool all_digits(std::string_view text)
{
    // The loop alone would accept an empty view, which parse_set_value passes in for a lone "-".
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string in_quotes(std::string_view text) { return "\"" + printable_text(text) + "\""; }

const ParameterDefault* default_of(std::string_view key)
{
    for (const auto& d : parameter_defaults())
        if (d.key == key) return &d;
    return nullptr;
}

// Edit distance between two keys, ignoring case: "Gamma" is 0 from "gamma", "n_linez" 1 from
// "n_lines".
std::size_t distance_ignoring_case(std::string_view a, std::string_view b)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // One row of the edit-distance table is enough: after pass i, row[j] is the cost of turning
    // the first i characters of a into the first j of b, and diagonal keeps the previous pass's
    // row[j - 1], already overwritten.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The store key an unknown key most likely meant: the nearest within two edits, and nearer
// than half the key's length, so that a short key is not matched to any other short key.
std::optional<std::string_view> nearest_key(std::string_view key)
{
    std::optional<std::string_view> best;
    std::size_t best_distance = 3;
    for (const auto& d : parameter_defaults()) {
        const std::size_t distance = distance_ignoring_case(key, d.key);
        // Starting from 3, the strict comparison admits at most two edits and keeps the earlier
        // key on a tie. One edit needs a key of at least three characters, two edits at least
        // five.
        if (distance < best_distance && 2 * distance < key.size()) {
            best = d.key;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace

bool is_switch_key(std::string_view key)
{
    // Integer 0/1 defaults that select a method or a stage; other integer keys with a default
    // of 0 or 1 (max_length, ER, delta, ...) are numbers.
    static constexpr std::array<std::string_view, 10> method_and_stage_switches = {
        "ideal",      "TIC",        "TOP",          "TOPflow",      "General_flow", "Boundary_Layer_displacement",
        "Get_Cf_TIC", "Get_Cf_TOP", "optimize_TIC", "optimize_TOP",
    };
    if (std::find(method_and_stage_switches.begin(), method_and_stage_switches.end(), key) !=
        method_and_stage_switches.end())
        return true;
    const ParameterDefault* d = default_of(key);
    return d && d->value.kind() == ValueKind::Boolean && key != "epsilon";
}

Value checked_set_value(std::string_view key, std::string_view text)
{
    const ParameterDefault* d = default_of(key);
    if (!d) {
        std::string message = "--set: unknown parameter " + in_quotes(key);
        if (const auto near = nearest_key(key)) message += " (did you mean " + in_quotes(*near) + "?)";
        throw UsageError(message);
    }
    if (!is_switch_key(key)) return parse_set_value(text);

    const bool on = text == "1" || text == "true";
    if (!on && text != "0" && text != "false")
        throw UsageError("--set: " + in_quotes(key) + " is a switch and takes 0, 1, true or false, not " +
                         in_quotes(text));
    if (d->value.kind() == ValueKind::Boolean) return Value(on);
    return Value(on ? 1 : 0);
}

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
        // Without this check "+-3" would be read as -3, and a lone "+" would leave nothing for the
        // front() below.
        if (number.empty() || number.front() == '+' || number.front() == '-') return Value(std::string(text));
    }
    const char* first = number.data();
    const char* last = number.data() + number.size();

    const std::string_view digits = number.front() == '-' ? number.substr(1) : number;
    if (all_digits(digits)) {
        std::int64_t integer = 0;
        const auto [end, error] = std::from_chars(first, last, integer);
        // An integer beyond 64 bits, such as 9223372036854775808, fails here and goes on to be
        // read as a real.
        if (error == std::errc() && end == last) return Value(integer);
    }

    double real = 0.0;
    const auto [end, error] = std::from_chars(first, last, real, std::chars_format::general);
    // The end test rejects trailing text as in "1.5mm"; the finite test is needed because
    // from_chars accepts "nan" and "inf".
    if (error == std::errc() && end == last && std::isfinite(real)) return Value(real);

    return Value(std::string(text));
}

std::pair<std::string, Value> parse_set_option(std::string_view option)
{
    const std::size_t equals = option.find('=');
    if (equals == std::string_view::npos)
        throw UsageError("--set expects KEY=VALUE, got " + in_quotes(option) + " (no '=')");
    if (equals == 0) throw UsageError("--set expects KEY=VALUE, got " + in_quotes(option) + " (the key is empty)");
    const std::string_view key = option.substr(0, equals);
    // For "KEY=" the substr starts at the end and gives an empty value: a switch refuses it,
    // another known key gets empty text.
    return {std::string(key), checked_set_value(key, option.substr(equals + 1))};
}

}  // namespace vantorel
