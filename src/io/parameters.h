#pragma once
// The process-wide parameter store: every design input, method switch and plot switch.
//
// Two layers: the defaults (one table, built once, never changed) and the set values,
// which receive every write. A read returns the set value if there is one, otherwise the
// default. Each single call is safe against a concurrent call from another thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value.h"
#include "io/parameter_table.h"

namespace vantorel {

// A default is the `key` and `value` of the key's row in the parameter table.
using ParameterDefault = ParameterRow;

// The defaults record: 81 keys, in the order of their groups.
std::span<const ParameterDefault> parameter_defaults();

class Parameters {
public:
    Parameters();

    // Set value, else default. Throws CalculationError naming the key if it has neither.
    Value get(std::string_view key) const;
    void set(std::string_view key, Value value);
    bool has(std::string_view key) const;
    // Set values in ascending order of character codes, without underscore keys and
    // without null values.
    std::vector<std::pair<std::string, Value>> list_set_values() const;
    // Every key the store holds, with the value a read returns now (set value, else default),
    // in ascending order of character codes, without underscore keys; null values included.
    std::vector<std::pair<std::string, Value>> list_values() const;
    // Forgets every set value: each key reads its default again. The listeners hear each key
    // that had a set value, as for a write.
    void reset_to_defaults();

    // Numeric reads for the calculations. Throw CalculationError naming the key when the
    // value is null or text. `get_number_or_null` returns nullopt for a null value.
    double get_real(std::string_view key) const;
    int get_int(std::string_view key) const;
    bool get_bool(std::string_view key) const;  // numeric test: non-zero is true
    bool equals(std::string_view key, double x) const { return get(key).equals(x); }

    // Default kind of a key, if it has a default.
    const Value* default_value(std::string_view key) const;

    // Who wants to know that a value was written (the window marks its result out of date
    // and its project modified). A listener is called after every set, on the thread that
    // wrote, with the store unlocked; it must not add or remove listeners.
    using ChangeListener = std::function<void(std::string_view key)>;
    int add_change_listener(ChangeListener listener);
    void remove_change_listener(int id);

private:
    std::map<std::string, Value, std::less<>> defaults_;
    std::map<std::string, Value, std::less<>> set_values_;
    std::map<int, ChangeListener> listeners_;
    int next_listener_id_ = 0;
    mutable std::mutex mutex_;
};

// The process-wide store.
Parameters& parameters();

// For tests: installs a fresh store for the lifetime of the object.
class ScopedFreshParameters {
public:
    ScopedFreshParameters();
    ~ScopedFreshParameters();
    ScopedFreshParameters(const ScopedFreshParameters&) = delete;
    ScopedFreshParameters& operator=(const ScopedFreshParameters&) = delete;

private:
    std::unique_ptr<Parameters> fresh_;
    Parameters* previous_;
};

}  // namespace vantorel
