#include "io/project_file.h"


#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "core/format.h"
#include "io/atomic_file.h"
#include "io/json_text.h"

namespace vantorel {
namespace {

std::string json_value(const Value& value)
{
    switch (value.kind()) {
    case ValueKind::Null: return "null";
    case ValueKind::Boolean: return value.as_bool() ? "true" : "false";
    case ValueKind::Integer: return format_integer(value.as_integer());
    case ValueKind::Real: return json_real(value.as_real());
    case ValueKind::Text: return json_string(value.as_text());
    }
    return "null";  // not reached: every kind is handled above
}

std::string in_quotes(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// nlohmann's messages start with an identifier such as "[json.exception.parse_error.101] ";
// the rest ("parse error at line 2, column 5: ...") is what the user needs.
std::string without_exception_id(const std::string& message)
{
    if (message.rfind("[json.exception.", 0) == 0) {
        const std::size_t end = message.find("] ");
        if (end != std::string::npos) return message.substr(end + 2);
    }
    return message;
}

const char* json_kind_name(const nlohmann::ordered_json& json)
{
    switch (json.type()) {
    case nlohmann::ordered_json::value_t::array: return "an array";
    case nlohmann::ordered_json::value_t::object: return "an object";
    case nlohmann::ordered_json::value_t::string: return "a text";
    case nlohmann::ordered_json::value_t::boolean: return "a boolean";
    case nlohmann::ordered_json::value_t::null: return "null";
    case nlohmann::ordered_json::value_t::binary: return "binary data";
    default: return "a number";
    }
}

Value member_value(const nlohmann::ordered_json& json, const std::string& key, const std::string& source_name)
{
    using value_t = nlohmann::ordered_json::value_t;
    switch (json.type()) {
    case value_t::null: return Value();
    case value_t::boolean: return Value(json.get<bool>());
    case value_t::number_integer: return Value(json.get<std::int64_t>());
    case value_t::number_unsigned: {
        const auto number = json.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw ProjectFileError(in_quotes(source_name) + ": the value of " + in_quotes(key) +
                                   " is an integer beyond the 64-bit range");
        return Value(static_cast<std::int64_t>(number));
    }
    case value_t::number_float: return Value(json.get<double>());
    case value_t::string: return Value(json.get<std::string>());
    default:
        throw ProjectFileError(in_quotes(source_name) + ": the value of " + in_quotes(key) + " is " + json_kind_name(json) +
                               "; a project value must be a number, a boolean, a text or null");
    }
}

std::string method_value(const nlohmann::ordered_json& json, const std::string& source_name)
{
    const std::string expected = " (expected \"Ideal Nozzle\", \"TIC\" or \"TOP\")";
    if (!json.is_string())
        throw ProjectFileError(in_quotes(source_name) + ": \"method\" is " + json_kind_name(json) + expected);
    const auto& method = json.get_ref<const std::string&>();
    if (method != method_ideal && method != method_TIC && method != method_TOP)
        throw ProjectFileError(in_quotes(source_name) + ": unknown method " + json_string(method) + expected);
    return method;
}

}  // namespace

std::string project_method(const Parameters& store)
{
    if (store.equals("TIC", 1)) return std::string(method_TIC);
    if (store.equals("TOP", 1)) return std::string(method_TOP);
    return std::string(method_ideal);
}

std::string project_file_text(const Parameters& store)
{
    std::vector<std::pair<std::string, Value>> members = store.list_set_values();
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

void save_project_file(const std::filesystem::path& path, const Parameters& store)
{
    write_file_atomically(path, project_file_text(store));
}

// A project file is one flat object; deeper nesting is refused while parsing, before a deeply
// nested value could exhaust the stack when it is taken apart again.
constexpr int kMaxNesting = 16;

// A member must have the kind of its key's default: a boolean for a flag, a number for a
// number (an integer where a real is expected, a whole real where an integer is expected),
// no text for a key that holds numbers. The expansion ratio is a flag or a number, and a wall
// angle may have no value (the parabola then takes it from its angle table).
void check_member_kind(const std::string& key, const Value& value, const std::string& source_name)
{
    static const std::map<std::string_view, ValueKind> kinds = [] {
        std::map<std::string_view, ValueKind> m;
        for (const auto& d : parameter_defaults()) m.emplace(d.key, d.value.kind());
        return m;
    }();
    const auto it = kinds.find(key);
    if (it == kinds.end()) return;  // unknown keys are ignored by the load
    const ValueKind expected = it->second;
    const ValueKind got = value.kind();
    auto refuse = [&](const std::string& why) {
        throw ProjectFileError(in_quotes(source_name) + ": member \"" + key + "\" " + why);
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
    case ValueKind::Integer:
        if (got == ValueKind::Integer) return;
        if (got == ValueKind::Real && std::isfinite(value.as_real()) && value.as_real() == std::floor(value.as_real()))
            return;
        refuse("must be a whole number");
        return;
    case ValueKind::Real:
        if (got != ValueKind::Integer && got != ValueKind::Real) refuse("must be a number");
        return;
    default:
        return;
    }
}

ProjectData parse_project_text(std::string_view text, const std::string& source_name)
{
    if (text.size() > max_project_file_bytes)
        throw ProjectFileError(in_quotes(source_name) + " is larger than " + std::to_string(max_project_file_bytes) +
                               " bytes: not a project file");
    nlohmann::ordered_json json;
    try {
        const nlohmann::ordered_json::parser_callback_t limit_depth =
            [&source_name](int depth, nlohmann::ordered_json::parse_event_t, nlohmann::ordered_json&) {
                if (depth > kMaxNesting)
                    throw ProjectFileError(in_quotes(source_name) + " nests deeper than " +
                                           std::to_string(kMaxNesting) + " levels: not a project file");
                return true;
            };
        json = nlohmann::ordered_json::parse(text.begin(), text.end(), limit_depth);
    } catch (const nlohmann::ordered_json::exception& e) {
        throw ProjectFileError(in_quotes(source_name) + " is not valid JSON: " + without_exception_id(e.what()));
    }
    if (!json.is_object())
        throw ProjectFileError(in_quotes(source_name) + ": the top level must be a JSON object, found " +
                               json_kind_name(json));

    ProjectData data;
    for (const auto& [key, value] : json.items()) {
        if (key == "method")
            data.method = method_value(value, source_name);
        else
            data.members.emplace_back(key, member_value(value, key, source_name));
    }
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
