#pragma once
// Project files: a design saved as JSON text and read back into the parameter store.
//
// A project holds the whole design: every key of the store (its set value, else its
// default) except the requests for one run (project_leaves_out), then "method" with the chosen
// method's name. It reproduces its design whatever the defaults of the program that reads it.
// Layout, exactly:
//
//   {
//       "Boundary_Layer_displacement": 0,
//       "CC_P": 20600000.0,
//       ...
//       "truncation_distribution_to": 100.0,
//       "method": "Ideal Nozzle"
//   }
//
// keys in ascending order of character codes, four spaces of indent, `": "` between key and
// value, "," after every member but the last, and no line break after the closing brace.
// Values keep their kind: integers without a decimal point, reals in the program's real
// format (always with a point or an exponent, shortest digits that read back to the same
// double), true/false, no value as null, texts as JSON strings with every character outside
// ASCII as a \u escape. The file is UTF-8 (in fact pure ASCII). JSON has no NaN or infinity:
// a non-finite real is written as null and so reads back as "no value".

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value.h"
#include "io/parameters.h"

namespace vantorel {

// A project text that cannot be used. The message names the source (the file) and says
// what is wrong with it.
class ProjectFileError : public std::runtime_error {
public:
    explicit ProjectFileError(const std::string& message) : std::runtime_error(message) {}
};

// The three method names a project can hold.
inline constexpr std::string_view method_ideal = "Ideal Nozzle";
inline constexpr std::string_view method_TIC = "TIC";
inline constexpr std::string_view method_TOP = "TOP";

// Larger files are refused before they are parsed.
inline constexpr std::size_t max_project_file_bytes = std::size_t{4} * 1024 * 1024;
// The store has 81 keys; a file from a newer version may carry more, but a file of more
// members than this is no project. Reading stops at the first member beyond it.
inline constexpr std::size_t max_project_members = 10000;

// The content of a project file.
struct ProjectData {
    // Every member except "method", in file order. A JSON null is a value-less Value.
    std::vector<std::pair<std::string, Value>> members;
    // "TIC", "TOP" or "Ideal Nozzle"; "Ideal Nozzle" when the file has no "method".
    std::string method = std::string(method_ideal);
};

// The method a project saved now records: "TIC" when the store's TIC equals 1 (1, 1.0
// or true), else "TOP" when TOP equals 1, else "Ideal Nozzle".
std::string project_method(const Parameters& store);

// Keys no project holds: the requests for one run, which are 0 outside it (abort: the stop
// request of a running search; General_flow, Get_Cf_TIC, Get_Cf_TOP: the extra stages a
// run is asked for, which the window asks for without keeping them in the store). A design
// does not ask for a run; a project that held a request would start with it.
bool project_leaves_out(std::string_view key);

// The project text of the store's design: every key of Parameters::list_values but those
// project_leaves_out, then the method.
std::string project_file_text(const Parameters& store);

// Creates or replaces the project file at `path` (atomically: a failed save leaves the
// previous file as it was) and returns the text written. Throws FileError.
std::string save_project_file(const std::filesystem::path& path, const Parameters& store);

// Parses a project text in time linear in its length. `source_name` (usually the file's
// path) is named in every error; outside text in a message has its control characters
// escaped (printable_text in io/json_text.h). Throws ProjectFileError when the text is longer
// than max_project_file_bytes or is not JSON, its top level is not an object, the object has
// more than max_project_members members, a key appears twice (the error names it), a member
// other than "method" holds an array, an object or an integer beyond the 64-bit range, a
// member of a known key has a value of the wrong kind, or "method" is not one of the three
// method names. Members of unknown keys are kept (apply_parameters ignores them).
ProjectData parse_project_text(std::string_view text, const std::string& source_name);

// Reads and parses the project file at `path`. Throws FileError when the path is not a
// regular file (a FIFO, a device, a folder: refused before it is opened for reading, so the
// call never waits for a writer), cannot be read or exceeds max_project_file_bytes;
// ProjectFileError when its content is unusable.
ProjectData load_project_file(const std::filesystem::path& path);

// Sets, in file order, every member whose key the store has (a set value or a default).
// Other members are ignored; "method" is not among the members. A value reaches the store
// with the kind it has in the file, whatever the key's default kind. Keys the file does not
// mention keep what the store holds: a caller that loads a whole project resets the store to
// its defaults first (Parameters::reset_to_defaults), so that a file of an older version,
// which held only the values written in its session, loads with the defaults for the rest.
void apply_parameters(const ProjectData& data, Parameters& store);

}  // namespace vantorel
