// Fuzz target for the readers of outside input: the project-file loader, the headless --set
// option, and the escaping of outside text in their messages. The first byte picks the reader.
//
// Every property is checked against something the code under test does not share:
// - a project text is refused with ProjectFileError, or it loads; nlohmann's document parser
//   must then accept it too and find the same number of distinct keys (a repeated key would
//   have been merged there), and every member of a known key must have a kind the key
//   takes. A loaded file, applied to a fresh store and saved again, loads again to the same
//   members;
// - a --set is refused with UsageError, or its key has a default, and a switch gets only
//   0/1 or false/true in its default's kind;
// - no message built from the input holds a control character, and printable_text gives
//   well-formed UTF-8 without control, C1 or bidirectional characters.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "io/json_text.h"
#include "io/parameter_table.h"
#include "io/parameters.h"
#include "io/project_file.h"
#include "io/set_option.h"

using namespace vantorel;

namespace {

void require(bool condition)
{
    if (!condition) std::abort();
}

// No byte that a terminal acts on: C0 controls, DEL, and the two-byte UTF-8 forms of the C1
// controls.
bool message_is_printable(std::string_view message)
{
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto c = static_cast<unsigned char>(message[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c == 0xC2 && i + 1 < message.size() && static_cast<unsigned char>(message[i + 1]) <= 0x9F) return false;
    }
    return true;
}

// Well-formed UTF-8 whose code points include no C1 control and no character that moves or
// hides text. Written apart from json_text.cpp's decoder, so the two check each other.
bool printable_output_is_clean(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F) return false;
            ++i;
            continue;
        }
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || lead > 0xF4 || i + length > text.size()) return false;
        char32_t code = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3F);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (code <= 0x9F || code == 0x061C || (code >= 0x200B && code <= 0x200F) ||
            (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2069) || code == 0xFEFF)
            return false;
        i += length;
    }
    return true;
}

const Value* default_of(const std::string& key)
{
    for (const auto& d : parameter_defaults())
        if (d.key == key) return &d.value;
    return nullptr;
}

// Whether a loaded value is of a kind its key takes: a flag true/false, a real a number, an
// integer a whole number where it counts and any number where it measures (its range is one
// of numbers); the expansion ratio a flag or a number; a wall angle also nothing.
bool kind_fits(const std::string& key, const Value& value)
{
    const ParameterRow* row = find_parameter_row(key);
    if (!row) return true;
    if (value.is_null()) return key == "theta_max_deg" || key == "theta_exit_deg";
    if (key == "epsilon") return value.is_number();
    const bool measure =
        row->range.rule == AcceptedRange::Rule::Number || row->range.rule == AcceptedRange::Rule::Interval;
    switch (row->value.kind()) {
    case ValueKind::Boolean: return value.kind() == ValueKind::Boolean;
    case ValueKind::Real: return value.kind() == ValueKind::Integer || value.kind() == ValueKind::Real;
    case ValueKind::Integer:
        return value.kind() == ValueKind::Integer ||
               (value.kind() == ValueKind::Real && std::isfinite(value.as_real()) &&
                (measure || value.as_real() == std::floor(value.as_real())));
    default: return true;
    }
}

// The design a store holds: what a project file keeps of it.
std::vector<std::pair<std::string, Value>> design_of(const Parameters& store)
{
    std::vector<std::pair<std::string, Value>> values = store.list_values();
    std::erase_if(values, [](const auto& kv) { return project_leaves_out(kv.first); });
    return values;
}

void fuzz_project(std::string_view text)
{
    ProjectData loaded;
    try {
        loaded = parse_project_text(text, "fuzz.json");
    } catch (const ProjectFileError& e) {
        require(message_is_printable(e.what()));
        return;
    }
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception&) {
        std::abort();  // the loader took a text that is not JSON
    }
    require(document.is_object());
    const bool has_method = document.contains("method");
    require(document.size() == loaded.members.size() + (has_method ? 1 : 0));  // no key twice
    require(document.size() <= max_project_members);
    for (const auto& [key, value] : loaded.members) require(kind_fits(key, value));

    Parameters store;
    apply_parameters(loaded, store);
    const ProjectData again = parse_project_text(project_file_text(store), "saved.json");
    Parameters second;
    apply_parameters(again, second);
    require(design_of(second) == design_of(store));
}

void fuzz_set(std::string_view option)
{
    std::pair<std::string, Value> set;
    try {
        set = parse_set_option(option);
    } catch (const UsageError& e) {
        require(message_is_printable(e.what()));
        return;
    }
    const Value* d = default_of(set.first);
    require(d != nullptr);
    if (is_switch_key(set.first)) {
        require(set.second.kind() == d->kind());
        require(set.second.equals(0) || set.second.equals(1));
    } else {
        require(set.second == parse_set_value(option.substr(option.find('=') + 1)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: fuzz_project(text); break;
    case 1: fuzz_set(text); break;
    default: require(printable_output_is_clean(printable_text(text))); break;
    }
    return 0;
}
