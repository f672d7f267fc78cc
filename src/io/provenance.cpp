#include "io/provenance.h"

#include "core/build_info.h"
#include "core/sha256.h"
#include "io/json_text.h"
#include "io/parameter_table.h"
#include "io/parameters.h"

namespace vantorel {

std::string design_input_text(const Parameters& store)
{
    std::string text;
    for (const auto& [key, value] : store.list_values()) {
        if (is_run_request(key)) continue;
        text += key;
        text += '=';
        // A whole number typed for a real key ("--set Mach_exit=3", a project's 2000000) is the
        // same design as the window's 3.0: written as the real it stands for.
        const ParameterRow* row = find_parameter_row(key);
        const bool real_key = row && row->value.kind() == ValueKind::Real;
        text += real_key && value.kind() == ValueKind::Integer ? json_real(*value.number()) : json_value(value);
        text += '\n';
    }
    return text;
}

Provenance provenance_of_text(std::string_view input)
{
    return {std::string(program_version()), std::string(build_commit()), sha256_hex(input)};
}

Provenance provenance_of(const Parameters& store) { return provenance_of_text(design_input_text(store)); }

std::string provenance_line(const Provenance& p)
{
    return "Vantorel " + p.version + ", commit " + p.commit + ", input sha256 " + p.input_hash;
}

std::string provenance_comment(const std::optional<Provenance>& provenance)
{
    return provenance ? "# " + provenance_line(*provenance) + "\n" : std::string();
}

}  // namespace vantorel
