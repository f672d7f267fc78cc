#pragma once
// A result record as a JSON text, for saving a run's full result next to its contour.

#include <string>

#include "core/record.h"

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
std::string record_to_json(const Record& record);

// The general-flow result, which has no entry names, as a JSON array of its nine arrays in
// order: wall x, wall y, wall Mach number, wall angle, net x, y, flow angle, Mach number,
// velocity. Reals as in record_to_json.
std::string general_flow_to_json(const GeneralFlowResult& result);

}  // namespace vantorel
