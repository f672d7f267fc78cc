#pragma once
// Everything the program says about a key of the parameter store, in one row: its default
// (whose kind is the key's kind), the values a calculation accepts and the text that names
// them when a value is refused, and how the window labels and explains the key. The store
// takes its defaults from here, the input checks their ranges and texts, the window its
// labels and hints; a key is described once.

#include <span>
#include <string>
#include <string_view>

#include "core/value.h"

namespace vantorel {

// The values one key accepts on its own (what other keys imply is checked where the keys
// meet). Every rule but `None` asks for a finite number; a flag counts as 0 or 1.
struct AcceptedRange {
    enum class Rule {
        None,      // not checked: a switch, or a value nothing reads
        Number,    // any finite number
        Interval,  // lower to upper, each end open or closed
        Whole,     // a whole number from lower to upper
    };
    Rule rule = Rule::None;
    double lower = 0.0;
    double upper = 0.0;
    bool open_below = false;
    bool open_above = false;
    // 0 is accepted besides the interval: the key's "derive it" or "not used" value.
    bool or_zero = false;

    bool checked() const { return rule != Rule::None; }
    bool accepts(double x) const;
    // The values accepted, said as the window says them, bounds as its fields show numbers:
    // "it must be greater than 0 and at most 100000", "it must be a whole number from 2 to
    // 1000", "..., or 0".
    std::string in_words() const;
};

struct ParameterRow {
    std::string_view key;
    Value value;                  // the default; its kind is the key's kind (the window picks a widget by it)
    AcceptedRange range{};        // Rule::None: the key has no range of its own
    std::string_view accepted{};  // ends the message that refuses a value: "Invalid parameter k = v: <accepted>"
    std::string_view label{};     // the text of the key's row in the window; empty: the key itself
    std::string_view hint{};      // the hint of the row's "ⓘ"; may name the web site as "{site}"; empty: none
};

// One row per store key, in the order of the defaults record (81 keys, grouped).
std::span<const ParameterRow> parameter_table();

// The row of a key; nullptr for a key without one.
const ParameterRow* find_parameter_row(std::string_view key);

// Whether `key` asks for one run only (abort, General_flow, Get_Cf_TIC, Get_Cf_TOP): it is 0
// outside that run, is no part of a design and is not saved with one.
bool is_run_request(std::string_view key);

// The label of a key's row; the key itself where it has none.
std::string_view parameter_label(std::string_view key);

}  // namespace vantorel
