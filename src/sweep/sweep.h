#pragma once
// Trade studies: one base design evaluated over the grid of one or more varied store keys. Every
// combination of the axes' values is one design; design i of the study is the same design on
// every machine and in every shard, so the rows of a study can be computed anywhere and joined.

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value.h"

namespace vantorel {

class Parameters;

// One varied key and its values, in the order they are taken.
struct SweepAxis {
    std::string key;
    std::vector<double> values;
};

// "KEY=FROM:TO:COUNT" (COUNT values spaced evenly from FROM to TO, both included; COUNT 1 takes
// FROM alone and then asks TO to equal it, as one value has no spacing) or "KEY=V1,V2,..." (the
// values as listed). Throws UsageError naming the text when it is neither, the key is not a
// numeric key of the store (a number, or a key with a numeric range, such as epsilon; switches
// are not varied), a value is not a finite number, or COUNT is not a whole number from 1 to
// 1000000.
SweepAxis parse_sweep_axis(std::string_view text);

// `count` values of `key` spaced evenly from `from` to `to`, both included (count of at least 1),
// each rounded to 15 significant digits, below which the spacing's binary rounding lies: a
// decimal grid then holds the decimals typed (2.8, not 2.8000000000000003) in every file.
SweepAxis linear_sweep_axis(std::string key, double from, double to, int count);

enum class SweepMethod { Ideal, TIC, TOP };
// "ideal", "TIC", "TOP": the command line's and the files' words.
std::string_view sweep_method_word(SweepMethod method);
// The method of a word; nullopt for any other text.
std::optional<SweepMethod> sweep_method_of(std::string_view word);

// What a study evaluates: the base store values every design starts from, the axes, the method
// and whether the friction loss on the boundary layer's displaced wall is included.
struct SweepStudy {
    std::vector<std::pair<std::string, Value>> base;  // the base store's values (sweep_base_of)
    std::vector<SweepAxis> axes;                      // the first axis varies slowest
    SweepMethod method = SweepMethod::TIC;
    bool boundary_layer = false;

    // The number of designs: the product of the axes' value counts (1 without axes).
    std::size_t design_count() const;
    // The axes' values of design `index` (row-major: the last axis varies fastest).
    std::vector<double> values_of(std::size_t index) const;
};

// The values every design of a study starts from: each key of `store` with its value, a null
// one included (a null wall angle of the parabola means "from the angle table", not the default).
std::vector<std::pair<std::string, Value>> sweep_base_of(const Parameters& store);

// The I-th of N interleaved slices of a study (1 <= index <= count): design i belongs to the
// slice i % count + 1, so every slice holds a like share of cheap and costly designs.
struct SweepShard {
    int index = 1, count = 1;
    bool holds(std::size_t design) const { return design % static_cast<std::size_t>(count) + 1 == std::size_t(index); }
};
// "I/N"; throws UsageError unless 1 <= I <= N.
SweepShard parse_sweep_shard(std::string_view text);

// One evaluated design. Numbers are NaN where a failed design has none.
struct SweepRow {
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    std::size_t index = 0;       // position in the unsharded order
    std::vector<double> varied;  // one value per axis
    double expansion_ratio = kNone;
    double length_mm = kNone, exit_radius_mm = kNone, exit_wall_angle_deg = kNone;
    double Cf = kNone, Isp_s = kNone;          // at the ambient pressure, net of friction when included
    double Cf_vac = kNone, Isp_vac_s = kNone;  // in vacuum
    double divergence_loss_percent = kNone, friction_loss_percent = kNone;
    bool summerfield_ok = false;  // exit-wall pressure above 40 % of ambient (no separation expected)
    bool envelope_ok = false;     // within the length and width envelope (true when none is set)
    std::string error;            // why the design has no result; empty when it has one

    bool failed() const { return !error.empty(); }
};

// Called after each evaluated design with the count done and the count the run holds; false
// asks the run to stop (it returns the rows evaluated so far, in order, with gaps left out).
using SweepProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Evaluates the designs of `shard` on the threads optimization_threads() gives (oneTBB) and
// returns their rows in the unsharded order, the same for any thread count. A design that fails
// gives a row with its error; it never stops the run. `progress` is called from one thread at a
// time, at most about ten times a second and for the last design. Throws UsageError before any
// design when an axis varies a gas key that the store's propellant fills (all but CC_P).
std::vector<SweepRow> run_sweep(const SweepStudy& study, SweepShard shard = {}, const SweepProgress& progress = {});

// A sweep file: its provenance comment, the varied keys and the rows.
struct SweepTable {
    std::string comment;  // the text of the leading "# " line
    std::vector<std::string> axis_keys;
    std::vector<SweepRow> rows;
};

// The columns of a sweep file after the index and the varied keys, in order.
std::vector<std::string> sweep_result_columns();
// The value of a result column (or a varied key) of a row; verdicts read 1 or 0.
double sweep_value(const SweepTable& table, const SweepRow& row, std::string_view column);

// The file texts: CSV with one "# " comment line, a header and one line per row; JSON Lines
// with the comment as the first object. Both are read back exactly (shortest round-trip numbers).
std::string sweep_csv_text(const SweepTable& table);
std::string sweep_jsonl_text(const SweepTable& table);
// Reads a CSV sweep file; throws FileError naming the line when it is not one.
SweepTable read_sweep_csv(std::string_view text);

// The text of a sweep file's comment line: what the study is, the same for every shard.
std::string sweep_comment(const SweepStudy& study);
// The number of designs a comment made by sweep_comment names; nullopt when it names none.
std::optional<std::size_t> design_count_of_comment(std::string_view comment);

// One shard's CSV file, by the name messages give it.
struct SweepFile {
    std::string name;
    std::string text;
};
// The shard files of one study (N files for N shards) joined into the file the unsharded run
// writes, byte for byte. Throws FileError naming the file whose comment or header differs from
// the first's, both files of a design found twice, and the shard I/N of designs missing (design
// i belongs to shard i % N + 1).
std::string merge_sweep_files(const std::vector<SweepFile>& files);

}  // namespace vantorel
