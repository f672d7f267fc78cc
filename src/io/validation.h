#pragma once
// One check of the inputs a run is about to use, before any work: a value a calculation
// cannot use is refused with an InputError that names the key, its value and the accepted
// range. And one check of what a run gives back, before anyone uses it: a result
// that says it failed, or whose figures of merit or wall are not real numbers, is refused
// in the same way.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/record.h"
#include "core/value.h"
#include "io/parameters.h"

namespace vantorel {

// A refused input: the field to change, and what it accepts.
struct RefusedInput {
    std::string key;       // the key whose value the user should change
    Value value;           // its value in the store
    std::string shown;     // the value as the message shows it
    std::string accepted;  // what the key accepts, as the message ends
    // The same for the window, another field named by its label: "it must be greater than 0
    // and at most 100000", "it must exceed Ambient pressure [Pa] = 101325".
    std::string requirement;
};

// The refusal of an input, with the one-line message of the console ("Invalid parameter key
// = value: accepted") and the parts the window words its own text from.
class InputError : public CalculationError {
public:
    explicit InputError(RefusedInput refused);
    const RefusedInput& refused() const { return refused_; }
    const std::string& key() const { return refused_.key; }

private:
    RefusedInput refused_;
};

// The method and stage switches of a run, as the store's switch keys hold them (a switch is
// "on" when it equals 1 and "off" when it equals 0; a value such as 2 is neither).
struct StageSwitches {
    Value ideal, TIC, TOP, TOPflow, General_flow, Boundary_Layer_displacement, Get_Cf_TIC, Get_Cf_TOP;

    static StageSwitches from(const Parameters& store);
    // Whether the switch `key` equals x.
    bool equals(std::string_view key, double x) const
    {
        for (const auto& [name, member] : keys)
            if (name == key) return (this->*member).equals(x);
        return false;
    }
    bool on(std::string_view key) const { return equals(key, 1); }

    static constexpr std::array<std::pair<std::string_view, Value StageSwitches::*>, 8> keys = {{
        {"ideal", &StageSwitches::ideal},
        {"TIC", &StageSwitches::TIC},
        {"TOP", &StageSwitches::TOP},
        {"TOPflow", &StageSwitches::TOPflow},
        {"General_flow", &StageSwitches::General_flow},
        {"Boundary_Layer_displacement", &StageSwitches::Boundary_Layer_displacement},
        {"Get_Cf_TIC", &StageSwitches::Get_Cf_TIC},
        {"Get_Cf_TOP", &StageSwitches::Get_Cf_TOP},
    }};
};

// The keys the dispatcher's stages read, for the given switches (or those the store holds),
// in the process-wide store or in `store` (a trade study checks each design's own store).
void validate_calculation_inputs(const StageSwitches& switches);
void validate_calculation_inputs();
void validate_calculation_inputs(const Parameters& store, const StageSwitches& switches);

// The same for a design search, with the search's own settings.
void validate_search_inputs();

// Refuses, with a CalculationError whose one-line message names what failed:
//  - a failure form: an `Error` or `Error_*` entry that is true or 1 (the TOP flow field
//    without exit point; a parabola whose exit radius stays inside the throat arc);
//  - a figure of merit (`Cf`, `Isp`, `Thrust` and their `net_` forms) that is not finite;
//  - a wall (`contour_x`/`contour_y`, `x_wall`/`y_wall`, or the general flow's wall) with a
//    point that is not finite, or whose x does not increase from point to point.
// Other sequences are not looked at: the ideal contour's net holds undefined entries for
// positions outside the wall on purpose.
void validate_result(const CalculationResult& result);

// Refuses a search record without an optimum (every design failed a test) or with an optimum
// that is not finite.
void validate_search_result(const Record& record);

// A file a run reads or writes, with the option that names it ("--record").
struct NamedPath {
    std::string option;
    std::filesystem::path path;
};

// Whether two paths name one file: the same inode where both exist (hard links too), else the
// same absolute path once symbolic links (also of a last component that does not exist yet)
// and "." and ".." are resolved.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// The first clash among the files of a run, as a message: two outputs naming one file (the
// second write would replace the first), or an output naming an input (the run would replace
// what it reads). Nothing when every output is a file of its own.
std::optional<std::string> clashing_paths(const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& outputs);

}  // namespace vantorel
