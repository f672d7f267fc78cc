#include "io/project_file.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "core/format.h"
#include "io/atomic_file.h"
#include "io/json_text.h"
#include "io/parameter_table.h"
#include "io/set_option.h"

namespace vantorel {
namespace {

// Outside text (a path, a key, a value) inside a message, quoted and with every control
// character escaped, so that a file cannot write to the terminal or shape a message box.
std::string in_quotes(std::string_view text) { return "\"" + printable_text(text) + "\""; }

// nlohmann's messages start with an identifier such as "[json.exception.parse_error.101] ";
// the rest ("parse error at line 2, column 5: ...") is what the user needs. It quotes the
// text it stopped at, which comes from the file.
std::string without_exception_id(const std::string& message)
{
    if (message.rfind("[json.exception.", 0) == 0) {
        const std::size_t end = message.find("] ");
        if (end != std::string::npos) return printable_text(message.substr(end + 2));
    }
    return printable_text(message);
}

// Reads a project text in one pass, event by event, straight into ProjectData. No JSON
// document is built: nlohmann's ordered object looks every key up by a linear search, which
// made a file of many keys load in time quadratic in their number. Here a member costs one
// lookup in an ordered set (for repeated keys; logarithmic whatever the keys, where a hash
// set can be made slow by keys chosen to collide) and one append.
//
// The first problem with the content is remembered and parsing goes on, so that a text that
// is not JSON at all is reported as such even when something before its broken part was
// already wrong. Only too many members stop the pass at once. Nested values are refused but
// walked through without being kept, so their depth costs nothing but the parser's own
// one bit per level.
class ProjectReader {
public:
    using json = nlohmann::json;

    explicit ProjectReader(const std::string& source_name) : source_name_(source_name) {}

    ProjectData take(std::string_view text)
    {
        json::sax_parse(text.begin(), text.end(), this);
        if (parse_error_) throw ProjectFileError(*parse_error_);
        if (problem_) throw ProjectFileError(*problem_);
        return std::move(data_);
    }

    // The event interface nlohmann's parser calls. `false` stops the parse.
    bool null() { return scalar(Value(), "null"); }
    bool boolean(bool value) { return scalar(Value(value), "a boolean"); }
    bool number_integer(json::number_integer_t value) { return scalar(Value(std::int64_t{value}), "a number"); }
    bool number_unsigned(json::number_unsigned_t value)
    {
        if (value > static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            if (depth_ == 1)
                note(in_quotes(source_name_) + ": the value of " + in_quotes(key_) +
                     " is an integer beyond the 64-bit range");
            return scalar(Value(), "a number");
        }
        return scalar(Value(static_cast<std::int64_t>(value)), "a number");
    }
    bool number_float(json::number_float_t value, const json::string_t&) { return scalar(Value(value), "a number"); }
    bool string(json::string_t& value) { return scalar(Value(value), "a text"); }
    bool binary(json::binary_t&) { return scalar(Value(), "binary data"); }

    bool start_object(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }

    bool key(json::string_t& key)
    {
        if (depth_ != 1) return true;  // inside a nested value, refused already
        if (++members_ > max_project_members) {
            note(in_quotes(source_name_) + " has more than " + std::to_string(max_project_members) +
                 " members: a project file holds at most " + std::to_string(max_project_members));
            return false;
        }
        if (!seen_.insert(key).second)
            note(in_quotes(source_name_) + ": the key " + in_quotes(key) +
                 " appears more than once; a project file gives each key one value");
        key_ = key;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        parse_error_ = in_quotes(source_name_) + " is not valid JSON: " + without_exception_id(error.what());
        return false;
    }

private:
    // Keeps the first problem found; later ones are most often its consequences.
    void note(std::string problem)
    {
        if (!problem_) problem_ = std::move(problem);
    }

    void refuse_top_level(const char* kind)
    {
        note(in_quotes(source_name_) + ": the top level must be a JSON object, found " + kind);
    }

    bool scalar(Value value, const char* kind)
    {
        if (depth_ == 0) {
            refuse_top_level(kind);
        } else if (depth_ == 1) {
            if (key_ == "method")
                take_method(value, kind);
            else
                data_.members.emplace_back(key_, std::move(value));
        }
        return true;
    }

    bool open(bool object)
    {
        const char* kind = object ? "an object" : "an array";
        if (depth_ == 0 && !object) refuse_top_level(kind);
        if (depth_ == 1) {
            if (key_ == "method")
                take_method(Value(), kind);
            else
                note(in_quotes(source_name_) + ": the value of " + in_quotes(key_) + " is " + kind +
                     "; a project value must be a number, a boolean, a text or null");
        }
        ++depth_;
        return true;
    }

    bool close()
    {
        --depth_;
        return true;
    }

    void take_method(const Value& value, const char* kind)
    {
        const std::string expected = " (expected \"Ideal Nozzle\", \"TIC\" or \"TOP\")";
        if (value.kind() != ValueKind::Text) {
            note(in_quotes(source_name_) + ": \"method\" is " + kind + expected);
            return;
        }
        const std::string& method = value.as_text();
        if (method != method_ideal && method != method_TIC && method != method_TOP) {
            note(in_quotes(source_name_) + ": unknown method " + in_quotes(method) + expected);
            return;
        }
        data_.method = method;
    }

    const std::string& source_name_;
    ProjectData data_;
    std::set<std::string, std::less<>> seen_;
    std::string key_;
    std::size_t members_ = 0;
    int depth_ = 0;
    std::optional<std::string> problem_, parse_error_;
};

}  // namespace

std::string project_method(const Parameters& store)
{
    if (store.equals("TIC", 1)) return std::string(method_TIC);
    if (store.equals("TOP", 1)) return std::string(method_TOP);
    return std::string(method_ideal);
}

bool project_leaves_out(std::string_view key) { return is_run_request(key); }

std::string project_file_text(const Parameters& store)
{
    std::vector<std::pair<std::string, Value>> members = store.list_values();
    std::erase_if(members, [](const auto& member) { return project_leaves_out(member.first); });
    members.emplace_back("method", Value(project_method(store)));

    std::string out = "{\n";
    for (std::size_t i = 0; i < members.size(); ++i) {
        out += "    ";
        out += json_string(members[i].first);
        out += ": ";
        out += json_value(members[i].second);
        if (i + 1 < members.size()) out += ',';
        out += '\n';
    }
    out += '}';
    return out;
}

std::string save_project_file(const std::filesystem::path& path, const Parameters& store)
{
    std::string text = project_file_text(store);
    write_file_atomically(path, text);
    return text;
}

// A member must have the kind of its key's default: a boolean for a flag, a number for a
// number (an integer where a real is expected), no text for a key that holds numbers. An
// integer default is a count (a whole-number range, or no range) or a measure whose default
// happens to be whole (a range of numbers: the truncation criteria, the search envelope); a
// count needs a whole number, a measure any number, as its field writes it (an expansion
// ratio of 8.5 cuts a TIC). The expansion ratio is a flag or a number, and a wall angle may
// have no value (the parabola then takes it from its angle table).
void check_member_kind(const std::string& key, const Value& value, const std::string& source_name)
{
    static const std::map<std::string_view, const ParameterRow*> rows = [] {
        std::map<std::string_view, const ParameterRow*> m;
        for (const ParameterRow& row : parameter_table()) m.emplace(row.key, &row);
        return m;
    }();
    const auto it = rows.find(key);
    if (it == rows.end()) return;  // unknown keys are ignored by the load
    const ValueKind expected = it->second->value.kind();
    const ValueKind got = value.kind();
    auto refuse = [&](const std::string& why) {
        throw ProjectFileError(in_quotes(source_name) + ": member " + in_quotes(key) + " " + why);
    };
    if (got == ValueKind::Null) {
        if (key == "theta_max_deg" || key == "theta_exit_deg") return;
        refuse("has no value, but needs " + std::string(expected == ValueKind::Boolean ? "true or false" : "a number"));
    }
    if (key == "epsilon") {
        if (got == ValueKind::Text) refuse("must be false or an expansion ratio, not text");
        return;
    }
    switch (expected) {
    case ValueKind::Boolean:
        if (got != ValueKind::Boolean) refuse("must be true or false");
        return;
    case ValueKind::Integer: {
        if (is_switch_key(key)) {
            // A method or stage switch is off or on, as on the command line.
            if ((got == ValueKind::Integer || got == ValueKind::Real) &&
                (*value.number() == 0.0 || *value.number() == 1.0))
                return;
            refuse("must be 0 or 1");
        }
        const AcceptedRange::Rule rule = it->second->range.rule;
        const bool measure = rule == AcceptedRange::Rule::Number || rule == AcceptedRange::Rule::Interval;
        if (got == ValueKind::Integer) return;
        if (got == ValueKind::Real && std::isfinite(value.as_real()) &&
            (measure || value.as_real() == std::floor(value.as_real())))
            return;
        refuse(measure ? "must be a number" : "must be a whole number");
        return;
    }
    case ValueKind::Real:
        if (got != ValueKind::Integer && got != ValueKind::Real) refuse("must be a number");
        return;
    default: return;
    }
}

ProjectData parse_project_text(std::string_view text, const std::string& source_name)
{
    if (text.size() > max_project_file_bytes)
        throw ProjectFileError(in_quotes(source_name) + " is larger than " + std::to_string(max_project_file_bytes) +
                               " bytes: not a project file");
    ProjectData data = ProjectReader(source_name).take(text);
    // Every member is checked before the caller applies any: a file is taken whole or not at all.
    for (const auto& [key, value] : data.members) check_member_kind(key, value, source_name);
    return data;
}

ProjectData load_project_file(const std::filesystem::path& path)
{
    return parse_project_text(read_text_file(path, max_project_file_bytes), path.string());
}

void apply_parameters(const ProjectData& data, Parameters& store)
{
    for (const auto& [key, value] : data.members)
        if (store.has(key)) store.set(key, value);
}

}  // namespace vantorel
