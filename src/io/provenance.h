#pragma once
// Where an output came from: the program version, the source commit of the build and a
// SHA-256 of the full design input. Every file the program writes carries it, so that a
// drawing in a CAD model or a report in a test campaign can be traced back to the design and
// the build that made it. It holds no time stamp or login: two runs of one design by one
// build give the same provenance.

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

class Parameters;

struct Provenance {
    std::string version;     // the program version, "0.1"
    std::string commit;      // the build's `git describe` ("1a2b3c4d5e6f", "...-dirty") or "unknown"
    std::string input_hash;  // SHA-256 of the design input text, 64 lower-case hex digits

    friend bool operator==(const Provenance&, const Provenance&) = default;
};

// The design input as one canonical text: every key the store holds (Parameters::list_values:
// set value, else default) with the value a read gives now, one "key=value" line each in
// ascending order of character codes; values as in a project file (null, true/false, integers
// as digits, reals in the program's shortest round-trip format, texts as JSON strings).
//
// The plot and colour keys are part of it: the figures are outputs too, and one list of what
// counts as "design" is simpler to trust than a second list that must follow every new key.
// Left out are only the requests for one run (abort, General_flow, Get_Cf_TIC, Get_Cf_TOP:
// is_run_request), which the window asks for without writing them into the store and which a
// project never holds; so a design gives the same text in the window, in the headless entry
// and when reopened from its project file.
std::string design_input_text(const Parameters& store);

// This build's version and commit with the hash of `input`: the provenance of an output made
// from some other input text (a trade study hashes its own study text).
Provenance provenance_of_text(std::string_view input);

// provenance_of_text(design_input_text(store)): read it at the moment the design is read for
// a run, and pass it to the writers with that run's result.
Provenance provenance_of(const Parameters& store);

// "Vantorel 0.1, commit 1a2b3c4d5e6f, input sha256 " and the 64 hex digits: the line each
// text format carries (as a comment where the format has comments).
std::string provenance_line(const Provenance& provenance);
// The line as the first line of a CSV file ("# ..." and a line break); empty without one.
std::string provenance_comment(const std::optional<Provenance>& provenance);

}  // namespace vantorel
