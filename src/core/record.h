#pragma once
// Result records: what every calculation returns. A record is an insertion-ordered set of
// named entries; an entry is present with no value, a boolean, an integer, a real, a text
// or a sequence of reals. Accessors fail with a message that names the entry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vantorel {

using Sequence = std::vector<double>;

class RecordValue {
public:
    RecordValue() = default;  // present, no value
    RecordValue(std::nullptr_t) {}
    RecordValue(bool b) : v_(b) {}
    RecordValue(int i) : v_(static_cast<std::int64_t>(i)) {}
    RecordValue(std::int64_t i) : v_(i) {}
    RecordValue(double d) : v_(d) {}
    RecordValue(const char* s) : v_(std::string(s)) {}
    RecordValue(std::string s) : v_(std::move(s)) {}
    RecordValue(Sequence s) : v_(std::move(s)) {}

    enum class Kind { Null, Boolean, Integer, Real, Text, Sequence };
    Kind kind() const { return static_cast<Kind>(v_.index()); }

    template <typename T>
    const T* get_if() const
    {
        return std::get_if<T>(&v_);
    }
    template <typename T>
    T* get_if()
    {
        return std::get_if<T>(&v_);
    }

    // Same kind and value; reals compare as data, so an undefined (NaN) entry equals an
    // undefined entry at the same place.
    friend bool operator==(const RecordValue& a, const RecordValue& b);

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Sequence> v_;
};

const char* kind_name(RecordValue::Kind kind);

class Record {
public:
    Record() = default;
    Record(std::initializer_list<std::pair<std::string, RecordValue>> entries);

    // Adds the entry, or replaces its value in place (the order stays that of first insertion).
    void set(std::string_view name, RecordValue value);

    bool has(std::string_view name) const { return find(name) != nullptr; }
    // Present with no value.
    bool is_null(std::string_view name) const;
    RecordValue::Kind kind(std::string_view name) const;

    const RecordValue& at(std::string_view name) const;
    // Moves the value out of the entry, which stays present with no value.
    RecordValue take(std::string_view name);
    double real(std::string_view name) const;  // a real, or an integer read as real
    std::int64_t integer(std::string_view name) const;
    bool boolean(std::string_view name) const;
    const std::string& text(std::string_view name) const;
    const Sequence& sequence(std::string_view name) const;
    Sequence& sequence(std::string_view name);
    // Real value, or nullopt when present without value.
    std::optional<double> optional_real(std::string_view name) const;

    const std::vector<std::pair<std::string, RecordValue>>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

    friend bool operator==(const Record&, const Record&) = default;

private:
    const RecordValue* find(std::string_view name) const;
    [[noreturn]] void wrong_kind(std::string_view name, const char* expected) const;

    std::vector<std::pair<std::string, RecordValue>> entries_;
};

// The flow field inside a general segmented wall: an ordered group of nine sequences,
// not a record. Looking up any named entry finds none.
struct GeneralFlowResult {
    Sequence wall_x, wall_y, wall_Mach, wall_theta;
    Sequence x, y, theta, Ma, V;

    static bool has(std::string_view) { return false; }
    friend bool operator==(const GeneralFlowResult&, const GeneralFlowResult&) = default;
};

// What a calculation returns: a keyed record, or the nine sequences of the general-contour flow.
using CalculationResult = std::variant<Record, GeneralFlowResult>;

}  // namespace vantorel
