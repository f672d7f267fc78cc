/*
 * Answers each read from two maps guarded by one mutex, trying the set values before the defaults
 * that the constructor copies from the parameter table. The typed reads go through get, and the
 * lock covers one call at a time, so several calls in a row are not one atomic step. A write or a
 * reset changes the map and copies the listeners under the lock, then calls them once it is
 * released. The parameters function hands out the store that a ScopedFreshParameters has
 * installed, or the process's own when there is none.
 */
#include "io/parameters.h"

#include <atomic>

#include "core/errors.h"
#include "core/format.h"

namespace vantorel {

const char* kind_name(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Null: return "no value";
    case ValueKind::Boolean: return "boolean";
    case ValueKind::Integer: return "integer";
    case ValueKind::Real: return "real";
    case ValueKind::Text: return "text";
    }
    return "?";
}

namespace {

// Null means that the process's own store is current. The pointer owns nothing; the
// ScopedFreshParameters that set it keeps the store alive.
std::atomic<Parameters*> g_current{nullptr};

}  // namespace

std::span<const ParameterDefault> parameter_defaults() { return parameter_table(); }

Parameters::Parameters()
{
    for (const auto& d : parameter_table()) defaults_.emplace(std::string(d.key), d.value);
}

Value Parameters::get(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    // A key set to null counts as set: the null is returned and hides the default.
    if (auto it = set_values_.find(key); it != set_values_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    throw CalculationError("Unknown parameter '" + std::string(key) + "': it has neither a set value nor a default");
}

void Parameters::set(std::string_view key, Value value)
{
    std::vector<ChangeListener> to_tell;
    {
        std::lock_guard lock(mutex_);
        auto it = set_values_.find(key);
        if (it != set_values_.end())
            it->second = std::move(value);
        else
            set_values_.emplace(std::string(key), std::move(value));
        // The copies let another thread add or remove listeners while these are being called. A
        // listener removed in that moment may still get this one call.
        for (const auto& [id, listener] : listeners_) to_tell.push_back(listener);
    }
    // Outside the lock: a listener may read the store.
    for (const ChangeListener& listener : to_tell) listener(key);
}

int Parameters::add_change_listener(ChangeListener listener)
{
    std::lock_guard lock(mutex_);
    // Ids only count up, so an old id cannot remove a listener added later.
    const int id = next_listener_id_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void Parameters::remove_change_listener(int id)
{
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
}

bool Parameters::has(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    return set_values_.contains(key) || defaults_.contains(key);
}

std::vector<std::pair<std::string, Value>> Parameters::list_set_values() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, Value>> out;
    // std::map orders std::string keys by char_traits<char>, which compares as unsigned
    // char: the order of character codes.
    for (const auto& [key, value] : set_values_) {
        if (key.starts_with('_') || value.is_null()) continue;
        out.emplace_back(key, value);
    }
    return out;
}

std::vector<std::pair<std::string, Value>> Parameters::list_values() const
{
    std::lock_guard lock(mutex_);
    std::map<std::string, Value, std::less<>> merged = defaults_;
    // The set value replaces the default, and a key that has no default is added.
    for (const auto& [key, value] : set_values_) merged.insert_or_assign(key, value);
    std::vector<std::pair<std::string, Value>> out;
    for (auto& [key, value] : merged)
        if (!key.starts_with('_')) out.emplace_back(key, std::move(value));
    return out;
}

void Parameters::reset_to_defaults()
{
    std::map<std::string, Value, std::less<>> forgotten;
    std::vector<ChangeListener> to_tell;
    {
        std::lock_guard lock(mutex_);
        // The swap empties the set values and keeps the old keys alive, since the listeners
        // receive views of them after the lock is released.
        forgotten.swap(set_values_);
        for (const auto& [id, listener] : listeners_) to_tell.push_back(listener);
    }
    // Outside the lock, as after a set: a listener may read the store.
    for (const auto& [key, value] : forgotten)
        for (const ChangeListener& listener : to_tell) listener(key);
}

const Value* Parameters::default_value(std::string_view key) const
{
    auto it = defaults_.find(key);  // the defaults never change: no lock needed
    return it == defaults_.end() ? nullptr : &it->second;
}

double Parameters::get_real(std::string_view key) const
{
    const Value v = get(key);
    if (auto n = v.number()) return *n;
    throw CalculationError("Parameter '" + std::string(key) + "' needs a number, but holds " +
                           (v.is_null() ? std::string("no value") : "text \"" + v.as_text() + "\""));
}

int Parameters::get_int(std::string_view key) const
{
    const Value v = get(key);
    if (v.kind() == ValueKind::Integer) return static_cast<int>(v.as_integer());
    const double x = get_real(key);
    // Written as a negated test so that NaN, which fails both comparisons, is refused too.
    if (!(x >= -2147483648.0 && x <= 2147483647.0))
        throw CalculationError("Parameter '" + std::string(key) + "' needs an integer, but holds " + format_real(x));
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(x);
}

bool Parameters::get_bool(std::string_view key) const { return get_real(key) != 0.0; }

Parameters& parameters()
{
    static Parameters process_store;
    // The acquire pairs with the release in ScopedFreshParameters, so another thread that sees the
    // pointer sees a fully built store.
    Parameters* current = g_current.load(std::memory_order_acquire);
    return current ? *current : process_store;
}

ScopedFreshParameters::ScopedFreshParameters() : fresh_(std::make_unique<Parameters>()), previous_(g_current.load())
{
    g_current.store(fresh_.get(), std::memory_order_release);
}

// The body runs before fresh_ is destroyed, so g_current does not point at a dead store. Nested
// objects must end in reverse order for previous_ to be right.
ScopedFreshParameters::~ScopedFreshParameters() { g_current.store(previous_, std::memory_order_release); }

}  // namespace vantorel
