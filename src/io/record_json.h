#pragma once
// A result record as a JSON text, for saving a run's full result next to its contour.

#include <optional>
#include <string>

#include "core/record.h"
#include "io/provenance.h"

namespace vantorel {

// The record as one JSON object, entries in record order, one per line with a 4-space
// indent; an empty record is "{}". There is no line break after the closing brace.
//
//   present without value -> null        boolean  -> true / false
//   integer               -> 42          real     -> the program's real format (30.0, 1e-05)
//   text                  -> a JSON string, pure ASCII (see json_string)
//   sequence of reals     -> an array on one line: [0.0, 1.5, 2.25]
//
// JSON has no NaN or infinity, so a non-finite real, alone or inside a sequence, is written
// as null: reading the text back gives "no value" there, not the original NaN or inf.
//
// With a provenance the last member is
//   "provenance": {"version": "0.1", "commit": "1a2b3c4d5e6f", "input_sha256": "9f86..."}
// on one line; a record that has an entry of that name is refused (std::invalid_argument).
std::string record_to_json(const Record& record, const std::optional<Provenance>& provenance = std::nullopt);

// The general-flow result, which has no entry names, as a JSON array of its nine arrays in
// order: wall x, wall y, wall Mach number, wall angle, net x, y, flow angle, Mach number,
// velocity. Reals as in record_to_json. With a provenance the array has a tenth element, the
// provenance object of record_to_json.
std::string general_flow_to_json(const GeneralFlowResult& result,
                                 const std::optional<Provenance>& provenance = std::nullopt);

}  // namespace vantorel
