/*
 * Builds JSON text by string concatenation for two kinds of result: a record of named entries
 * becomes an object, and a general-flow result becomes an array without names. Both turn each
 * value into text through json_value and append the provenance object last, so they must count it
 * before placing commas.
 */
#include "io/record_json.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "io/json_text.h"

namespace vantorel {
namespace {

// The kind is tested first, so each get_if asks for the type that kind holds and its pointer can
// be dereferenced.
std::string json_value(const RecordValue& value)
{
    switch (value.kind()) {
    case RecordValue::Kind::Null: return "null";
    case RecordValue::Kind::Boolean: return *value.get_if<bool>() ? "true" : "false";
    case RecordValue::Kind::Integer: return format_integer(*value.get_if<std::int64_t>());
    case RecordValue::Kind::Real: return json_real(*value.get_if<double>());
    case RecordValue::Kind::Text: return json_string(*value.get_if<std::string>());
    case RecordValue::Kind::Sequence: {
        std::string out = "[";
        const Sequence& sequence = *value.get_if<Sequence>();
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            if (i > 0) out += ", ";
            // Elements go through json_real one by one, so a non-finite element turns into null
            // without shifting its neighbours.
            out += json_real(sequence[i]);
        }
        out += ']';
        return out;
    }
    }
    return "null";  // not reached: every kind is handled above
}

std::string provenance_object(const Provenance& p)
{
    return "{\"version\": " + json_string(p.version) + ", \"commit\": " + json_string(p.commit) +
           ", \"input_sha256\": " + json_string(p.input_hash) + "}";
}

constexpr std::string_view provenance_key = "provenance";

}  // namespace

std::string general_flow_to_json(const GeneralFlowResult& g, const std::optional<Provenance>& provenance)
{
    // Readers can tell the arrays apart only by position, so this order is part of the format.
    const Sequence* parts[] = {&g.wall_x, &g.wall_y, &g.wall_Mach, &g.wall_theta, &g.x, &g.y, &g.theta, &g.Ma, &g.V};
    std::vector<std::string> elements;
    for (const Sequence* part : parts) elements.push_back(json_value(*part));
    if (provenance) elements.push_back(provenance_object(*provenance));
    std::string out = "[\n";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        out += "    ";
        out += elements[i];
        out += i + 1 < elements.size() ? ",\n" : "\n";
    }
    out += ']';
    return out;
}

std::string record_to_json(const Record& record, const std::optional<Provenance>& provenance)
{
    // Checked before any text is built, since a second member of the same name would make the
    // object ambiguous. Without a provenance such an entry is written like any other.
    if (provenance && record.has(provenance_key))
        throw std::invalid_argument("the record has an entry \"provenance\", the name its provenance is written under");
    const auto& entries = record.entries();
    const std::size_t members = entries.size() + (provenance ? 1 : 0);
    if (members == 0) return "{}";
    std::string out = "{\n";
    auto add = [&](std::string_view name, const std::string& value, std::size_t index) {
        out += "    ";
        out += json_string(name);
        out += ": ";
        out += value;
        // With two entries and a provenance, members is 3: indices 0 and 1 get a comma, and the
        // provenance at index 2 closes the list.
        if (index + 1 < members) out += ',';
        out += '\n';
    };
    for (std::size_t i = 0; i < entries.size(); ++i) add(entries[i].first, json_value(entries[i].second), i);
    if (provenance) add(provenance_key, provenance_object(*provenance), entries.size());
    out += '}';
    return out;
}

}  // namespace vantorel
