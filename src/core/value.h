#pragma once
// A value of the parameter store: no value (a JSON null from a project file), boolean,
// integer, real or text. A value keeps the kind it was written with.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vantorel {

enum class ValueKind { Null, Boolean, Integer, Real, Text };

class Value {
public:
    Value() = default;  // no value
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(std::int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}

    ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
    bool is_null() const { return kind() == ValueKind::Null; }
    bool is_number() const  // bool, integer or real: what compares numerically
    {
        return kind() == ValueKind::Boolean || kind() == ValueKind::Integer || kind() == ValueKind::Real;
    }

    bool as_bool() const { return std::get<bool>(v_); }
    std::int64_t as_integer() const { return std::get<std::int64_t>(v_); }
    double as_real() const { return std::get<double>(v_); }
    const std::string& as_text() const { return std::get<std::string>(v_); }

    // Booleans and numbers compare numerically: true is 1, false is 0.
    std::optional<double> number() const
    {
        switch (kind()) {
        case ValueKind::Boolean: return as_bool() ? 1.0 : 0.0;
        case ValueKind::Integer: return static_cast<double>(as_integer());
        case ValueKind::Real: return as_real();
        default: return std::nullopt;
        }
    }
    // The dispatcher's switch tests: `equals(1)` holds for 1, 1.0 and true.
    bool equals(double x) const
    {
        const auto n = number();
        return n && *n == x;
    }

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string> v_;
};

const char* kind_name(ValueKind kind);

}  // namespace vantorel
