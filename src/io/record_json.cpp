#include "io/record_json.h"

#include "core/format.h"
#include "io/json_text.h"

namespace vantorel {
namespace {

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
            out += json_real(sequence[i]);
        }
        out += ']';
        return out;
    }
    }
    return "null";  // not reached: every kind is handled above
}

}  // namespace

std::string general_flow_to_json(const GeneralFlowResult& g)
{
    const Sequence* parts[] = {&g.wall_x, &g.wall_y, &g.wall_Mach, &g.wall_theta, &g.x, &g.y, &g.theta, &g.Ma, &g.V};
    std::string out = "[\n";
    for (std::size_t i = 0; i < 9; ++i) {
        out += "    ";
        out += json_value(*parts[i]);
        out += i + 1 < 9 ? ",\n" : "\n";
    }
    out += ']';
    return out;
}

std::string record_to_json(const Record& record)
{
    if (record.size() == 0) return "{}";
    std::string out = "{\n";
    const auto& entries = record.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out += "    ";
        out += json_string(entries[i].first);
        out += ": ";
        out += json_value(entries[i].second);
        if (i + 1 < entries.size()) out += ',';
        out += '\n';
    }
    out += '}';
    return out;
}

}  // namespace vantorel
