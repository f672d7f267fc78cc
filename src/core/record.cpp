/*
 * Keeps named values of several kinds in insertion order and hands them out by name. Lookups go
 * through find, a linear search; at turns a miss into an exception, and the typed getters build on
 * at, adding a second exception when the stored kind does not fit. Values are equal only if their
 * kinds are, with NaN counted as equal to NaN.
 */
#include "core/record.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace vantorel {

namespace {
// By plain == a value holding NaN would differ from its own copy.
bool same_real(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
}  // namespace

bool operator==(const RecordValue& a, const RecordValue& b)
{
    // Integer 1 and real 1.0 are therefore unequal, and the std::get calls below cannot throw.
    if (a.v_.index() != b.v_.index()) return false;
    if (const double* x = std::get_if<double>(&a.v_)) return same_real(*x, std::get<double>(b.v_));
    if (const Sequence* x = std::get_if<Sequence>(&a.v_)) {
        const Sequence& y = std::get<Sequence>(b.v_);
        // Sizes come first because std::equal would read past the end of a shorter y.
        return x->size() == y.size() && std::equal(x->begin(), x->end(), y.begin(), same_real);
    }
    return a.v_ == b.v_;
}


const char* kind_name(RecordValue::Kind kind)
{
    switch (kind) {
    case RecordValue::Kind::Null: return "no value";
    case RecordValue::Kind::Boolean: return "boolean";
    case RecordValue::Kind::Integer: return "integer";
    case RecordValue::Kind::Real: return "real";
    case RecordValue::Kind::Text: return "text";
    case RecordValue::Kind::Sequence: return "sequence";
    }
    return "?";
}

Record::Record(std::initializer_list<std::pair<std::string, RecordValue>> entries)
{
    // Going through set makes a repeated name keep its first position and its last value.
    for (const auto& [name, value] : entries) set(name, value);
}

void Record::set(std::string_view name, RecordValue value)
{
    for (auto& [n, v] : entries_) {
        if (n == name) {
            v = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::string(name), std::move(value));
}

const RecordValue* Record::find(std::string_view name) const
{
    for (const auto& [n, v] : entries_)
        if (n == name) return &v;
    return nullptr;
}

const RecordValue& Record::at(std::string_view name) const
{
    if (const RecordValue* v = find(name)) return *v;
    throw std::out_of_range("Result record has no entry '" + std::string(name) + "'");
}

RecordValue Record::take(std::string_view name)
{
    RecordValue& v = const_cast<RecordValue&>(at(name));
    RecordValue out = std::move(v);
    // The entry stays, now null: the name is still found, and a second take yields null instead of
    // throwing.
    v = nullptr;
    return out;
}

bool Record::is_null(std::string_view name) const { return at(name).kind() == RecordValue::Kind::Null; }

RecordValue::Kind Record::kind(std::string_view name) const { return at(name).kind(); }

// Always throws, so the getters can end on this call without returning a value.
void Record::wrong_kind(std::string_view name, const char* expected) const
{
    throw std::out_of_range("Result record entry '" + std::string(name) + "' is " + kind_name(at(name).kind()) +
                            ", not " + expected);
}

double Record::real(std::string_view name) const
{
    const RecordValue& v = at(name);
    if (const double* d = v.get_if<double>()) return *d;
    // Integers widen to double, exact up to 2^53; integer() does not convert the other way, so a
    // real 3.0 is refused there.
    if (const std::int64_t* i = v.get_if<std::int64_t>()) return static_cast<double>(*i);
    wrong_kind(name, "a real");
}

std::int64_t Record::integer(std::string_view name) const
{
    if (const std::int64_t* i = at(name).get_if<std::int64_t>()) return *i;
    wrong_kind(name, "an integer");
}

bool Record::boolean(std::string_view name) const
{
    if (const bool* b = at(name).get_if<bool>()) return *b;
    wrong_kind(name, "a boolean");
}

const std::string& Record::text(std::string_view name) const
{
    if (const std::string* s = at(name).get_if<std::string>()) return *s;
    wrong_kind(name, "a text");
}

const Sequence& Record::sequence(std::string_view name) const
{
    if (const Sequence* s = at(name).get_if<Sequence>()) return *s;
    wrong_kind(name, "a sequence");
}

Sequence& Record::sequence(std::string_view name)
{
    if (Sequence* s = const_cast<RecordValue&>(at(name)).get_if<Sequence>()) return *s;
    wrong_kind(name, "a sequence");
}

std::optional<double> Record::optional_real(std::string_view name) const
{
    // Only a null entry gives an empty optional; a missing name still throws from at.
    if (is_null(name)) return std::nullopt;
    return real(name);
}

}  // namespace vantorel
