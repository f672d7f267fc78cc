// The trade-study entry: one base design (parameter defaults, a project file, --set options and a
// propellant) evaluated over the grid of the --vary axes, one row per design, as CSV or JSON
// Lines; --shard I/N evaluates every N-th design, and `merge` joins the shards' files into the
// file of the whole study.
//
// The rows go to --output (written whole, or not at all) or to standard output; the progress
// line and the closing summary go to standard error. --figures draws the study's landscape (and
// `plot` that of a sweep file) through the figure renderer, loaded only then.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/figure_module.h"
#include "app/progress_line.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "figures/figure.h"
#include "io/atomic_file.h"
#include "io/headless_options.h"
#include "io/parameters.h"
#include "io/project_file.h"
#include "io/propellants.h"
#include "io/set_option.h"
#include "io/validation.h"
#include "optimization/optimization.h"
#include "sweep/landscape_figure.h"
#include "sweep/sweep.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// Three commands share the code below: a study by default, `merge` and `plot`. A study gathers its
// arguments in one SweepOptions, applies them to the process-wide parameter store, takes the base
// design from that store, evaluates its shard of the grid and turns the resulting SweepTable into
// rows, a landscape and a summary. `plot` joins that path at the table, which it reads from a
// file, while `merge` works on file texts alone. The store must be filled before the base is
// taken, and every image must exist before the first output is written. Refused arguments travel
// as UsageError and end with status 2, other exceptions with status 1.
struct SweepOptions {
    std::optional<fs::path> project;
    // Kept in command-line order, because base_values applies them one after the other.
    std::vector<std::pair<std::string, Value>> sets;
    std::optional<std::string> propellant;
    std::optional<double> of;
    // Empty means not given, which the option check needs to know; base_values then falls back to
    // EquilibriumThroat.
    std::optional<GammaModel> gamma_model;
    SweepStudy study;
    SweepShard shard;
    std::optional<int> threads;
    // Three states: on, off, or empty, where main decides by whether stderr is a terminal.
    std::optional<bool> progress;
    bool jsonl = false;
    // Empty sends the rows to standard output.
    std::optional<fs::path> output;
    std::optional<fs::path> figures_dir;  // the landscape figure goes there
    bool svg = false;
    LandscapeOptions landscape;
    bool help = false;
};

// Goes to standard output for --help and to standard error after a command line that cannot be
// parsed.
std::string usage(const std::string& program)
{
    return "usage: " + program +
           " --vary KEY=FROM:TO:COUNT|KEY=V1,V2,... [--vary ...]... [--project FILE] [--set KEY=VALUE]...\n"
           "       [--propellant PAIR --of O/F [--gamma-model equilibrium|frozen]] [--method ideal|TIC|TOP]\n"
           "       [--boundary-layer] [--shard I/N] [--threads N] [--progress] [--no-progress] [--jsonl]\n"
           "       [--output FILE] [--figures DIR [--svg] [--colour-by COLUMN] [--x KEY] [--y KEY]] [--help]\n"
           "       " +
           program +
           " merge OUT.csv SHARD.csv...\n"
           "       " +
           program +
           " plot SWEEP.csv --figures DIR [--svg] [--colour-by COLUMN] [--x KEY] [--y KEY]\n"
           "\n"
           "Evaluates one design for every combination of the --vary axes' values (the first axis varies\n"
           "slowest) on the parameter defaults, changed by a project file, --set options and a propellant\n"
           "(applied in that order), and writes one row per design.\n"
           "  --vary KEY=FROM:TO:COUNT   COUNT values evenly from FROM to TO, both included (COUNT 1: FROM = TO)\n"
           "  --vary KEY=V1,V2,...       the values listed; KEY is any numeric parameter (Mach_exit,\n"
           "                             max_length_percent, CC_P, propellant_OF, n_lines, ...)\n"
           "  --propellant PAIR --of O/F the gas of every design from the propellant table at its own CC_P\n"
           "                             and propellant_OF (--vary propellant_OF=2:3.2:13 changes the gas)\n"
           "  --method ideal|TIC|TOP     the contour evaluated (default TIC, truncated by the store's keys)\n"
           "  --boundary-layer           Cf and Isp net of the laminar friction loss on the displaced wall\n"
           "  --shard I/N                only designs i with i % N = I - 1, for N machines or jobs; join the\n"
           "                             files with `" +
           program +
           " merge OUT.csv PART...` (all N files)\n"
           "  --threads N                evaluate on N threads (default: VANTOREL_THREADS, else all cores)\n"
           "  --progress, --no-progress  a progress line on stderr (default: when stderr is a terminal)\n"
           "  --jsonl                    JSON Lines instead of CSV\n"
           "  --output FILE              write the rows there, whole or not at all (default: standard output)\n"
           "  --figures DIR              the study's landscape as DIR/landscape.png: the column coloured over\n"
           "                             two varied keys, failed and constraint-breaking designs hatched,\n"
           "                             the optimum marked, isolines of the length (one key: a line)\n"
           "  --svg                      DIR/landscape.svg beside it\n"
           "  --colour-by COLUMN         the column shown (default Cf; any result column or varied key)\n"
           "  --x KEY, --y KEY           the varied keys on the axes (default the first two); further\n"
           "                             keys are held at the optimum's values\n"
           "plot draws the landscape of a CSV sweep file (a whole study or a shard) the same way.\n"
           "A design that fails is a row with its error, not a failed run.\n"
           "Exit status: 0 the study ran, 1 an error (message on stderr, nothing written), 2 a usage error.\n";
}

// The figure options, shared by a study and `plot`: true when `a` is one of them.
template <class Value>
bool parse_figure_option(const std::string& a, Value&& value, SweepOptions& o)
{
    // Here Value is the type of the caller's argument reader, not the store's Value. Calling
    // value() moves the caller's index forward, so only the branches that take an argument may
    // call it, and a false result leaves the index where it was. A true result means the option is
    // already stored and the caller can go on to the next one.
    if (a == "--figures")
        o.figures_dir = value();
    else if (a == "--svg")
        o.svg = true;
    else if (a == "--colour-by")
        o.landscape.column = value();
    else if (a == "--x")
        o.landscape.x_key = value();
    else if (a == "--y")
        o.landscape.y_key = value();
    else
        return false;
    return true;
}

// Figure options without a folder are refused instead of being silently ignored. `plot` does not
// need this check because it demands --figures itself.
void check_figure_options(const SweepOptions& o)
{
    if (o.figures_dir) return;
    if (o.svg) throw UsageError("--svg applies to --figures, not given");
    // The column has a default, so it counts as changed only when it differs from that default;
    // the axis keys start empty, so any text in them counts.
    if (o.landscape.column != LandscapeOptions{}.column || !o.landscape.x_key.empty() || !o.landscape.y_key.empty())
        throw UsageError("--colour-by, --x and --y apply to --figures, not given");
}

// Reads the arguments in one pass, then checks the options against each other, so their order on
// the command line does not matter to those checks. Single-valued options given twice keep the
// last value, while --set and --vary accumulate.
SweepOptions parse_arguments(const std::vector<std::string>& args)
{
    SweepOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Returns the word after the option and moves i onto it, so that the loop's own ++i then
        // passes it. For `--threads 4` at i = 0 it returns args[1] and leaves i = 1, and the loop
        // goes on at 2. The reference `a` still names the option afterwards, as it was bound
        // before i moved. The word is taken as it stands, even when it begins with a dash.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError("option " + printable_text(a) + " needs an argument");
            return args[++i];
        };
        if (a == "--project") {
            o.project = value();
        } else if (a == "--set") {
            o.sets.push_back(parse_set_option(value()));
        } else if (a == "--vary") {
            // The order of the axes is part of the study: it sets the order of the designs and the
            // default axes of the landscape.
            o.study.axes.push_back(parse_sweep_axis(value()));
        } else if (a == "--propellant") {
            o.propellant = value();
        } else if (a == "--of") {
            o.of = number_argument(a, value());
        } else if (a == "--gamma-model") {
            o.gamma_model = parse_gamma_model(value());
        } else if (a == "--method") {
            const auto method = sweep_method_of(value());
            // value() has moved i, so args[i] is now the rejected word and no longer the option.
            if (!method) throw UsageError("--method takes ideal, TIC or TOP, not \"" + printable_text(args[i]) + "\"");
            o.study.method = *method;
        } else if (a == "--boundary-layer") {
            o.study.boundary_layer = true;
        } else if (a == "--shard") {
            o.shard = parse_sweep_shard(value());
        } else if (a == "--threads") {
            o.threads = parse_thread_count(value());
        } else if (a == "--progress") {
            o.progress = true;
        } else if (a == "--no-progress") {
            o.progress = false;
        } else if (a == "--jsonl") {
            o.jsonl = true;
        } else if (a == "--output") {
            o.output = value();
        } else if (parse_figure_option(a, value, o)) {
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            // Bare words end here too, since a study takes no positional arguments; `merge` and
            // `plot` are recognised only as the first argument.
            throw UsageError("unknown option \"" + printable_text(a) + "\"");
        }
    }
    // Leaves before the cross-checks, so --help alone is not refused for want of a --vary axis. A
    // malformed option beside it is still refused, because the loop has already thrown.
    if (o.help) return o;
    check_figure_options(o);
    if (o.study.axes.empty()) throw UsageError("no --vary axis: a study varies at least one key");
    // Compares each pair of axes once: with three axes, 1 with 0, then 2 with 0 and 1. Two axes on
    // one key would give a single design two values for it.
    for (std::size_t a = 0; a < o.study.axes.size(); ++a)
        for (std::size_t b = 0; b < a; ++b)
            if (o.study.axes[a].key == o.study.axes[b].key)
                throw UsageError("--vary " + o.study.axes[a].key + " is given twice");
    // base_values dereferences the O/F whenever a propellant is set, so a pair without its O/F
    // must not get past this point.
    check_propellant_options(o.propellant, o.of, o.gamma_model.has_value(), o.sets);
    // Looked up here so that an unknown pair is a usage error, raised before the store is changed.
    if (o.propellant && !propellant_table().find(*o.propellant))
        throw UsageError("--propellant \"" + printable_text(*o.propellant) + "\" is not a pair of the table");
    return o;
}

// The store's set values once the project, the --set options and the propellant are applied:
// the base every design starts from.
std::vector<std::pair<std::string, Value>> base_values(const SweepOptions& o)
{
    // Changes the global store in place. The order matters: the --set options come after the
    // project file so that they can change what it set, and the propellant comes last.
    Parameters& store = parameters();
    if (o.project) apply_parameters(load_project_file(*o.project), store);
    for (const auto& [key, value] : o.sets) set_by_hand(store, key, value);
    if (o.propellant) {
        // Only the choice of propellant is stored, not gas properties computed from it. Each
        // design takes its gas at its own CC_P and propellant_OF, so an axis over either key
        // changes the gas from design to design.
        store.set("propellant", Value(*o.propellant));
        store.set("propellant_OF", Value(*o.of));
        store.set("propellant_gamma_model",
                  Value(std::string(gamma_model_word(o.gamma_model.value_or(GammaModel::EquilibriumThroat)))));
    }
    return sweep_base_of(store);
}

// "231 designs, 3 failed, in 12.3 s (18.8 designs/s); best Cf 1.79 at design 117 (Mach_exit 4.2,
// max_length_percent 80.0)": the optimum the landscape marks, the best Cf of the designs that
// meet the envelope and Summerfield's criterion.
std::string summary(const SweepTable& table, double seconds)
{
    const std::size_t failed = static_cast<std::size_t>(
        std::count_if(table.rows.begin(), table.rows.end(), [](const SweepRow& r) { return r.failed(); }));
    // Failed designs count in the pace as well, since they are rows too. 231 rows in 12.3 s give
    // 18.8 designs/s; a measured time of zero gives 0.0 instead of a division by zero.
    const std::string pace = " in " + format_fixed(seconds, 1) + " s (" +
                             format_fixed(seconds > 0 ? static_cast<double>(table.rows.size()) / seconds : 0.0, 1) +
                             " designs/s)";
    std::string text = format_integer(static_cast<std::int64_t>(table.rows.size())) + " designs, " +
                       format_integer(static_cast<std::int64_t>(failed)) + " failed," + pace;
    // The summary ranks by Cf whatever column --colour-by selects. A null result means that no
    // design qualifies, and the text then says so instead of naming one.
    const SweepRow* best = sweep_optimum(table, "Cf");
    if (!best) return text + "; no design has a thrust coefficient and meets the envelope and Summerfield's criterion";
    // Prints the row's own index, not its position in the table; a shard's table holds only every
    // N-th design.
    text += "; best Cf " + format_real(best->Cf) + " at design " +
            format_integer(static_cast<std::int64_t>(best->index)) + " (";
    // Pairs keys and values by position, so axis_keys must have the order of the rows' varied
    // values and be no longer than them.
    for (std::size_t a = 0; a < table.axis_keys.size(); ++a)
        text += (a ? ", " : "") + table.axis_keys[a] + " " + format_real(best->varied[a]);
    return text + ")";
}

void write_output(const std::optional<fs::path>& output, const std::string& text)
{
    if (output) {
        write_file_atomically(*output, text);
    } else {
        // The flush pushes the buffered rows out, so that the stream state tested next covers
        // them. Without it a full disk could go unnoticed until the program ends, after a success
        // status was chosen.
        std::cout << text << std::flush;
        if (!std::cout) throw FileError("cannot write the rows to standard output");
    }
}

// `merge OUT.csv SHARD...`: the shards' files joined, or nothing written.
int merge(const std::string& program, const std::vector<std::string>& args)
{
    // The word `merge` is already removed: args[0] is the output and the rest are shard files.
    if (args.size() < 2) {
        std::cerr << program << ": merge needs the output file and at least one shard file\n" << usage(program);
        return 2;
    }
    try {
        std::vector<SweepFile> files;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // Writing the result would replace a shard that was given as input, so such a call is
            // refused before anything is written.
            if (same_file(args[0], args[i])) throw UsageError("merge: the output " + args[0] + " is also a shard file");
            // The type of the 1 matters: shifting a plain int by 32 bits is undefined, while a
            // 64-bit size_t gives 4294967296.
            files.push_back({args[i], read_text_file(args[i], std::size_t{1} << 32)});
        }
        // The merged text is complete before the write begins, so shards that cannot be joined
        // leave an existing output file untouched.
        write_file_atomically(args[0], merge_sweep_files(files));
    } catch (const UsageError& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// The landscape of `table` as DIR/landscape.png (and .svg), drawn in memory: the files to write.
std::vector<std::pair<fs::path, std::string>> landscape_files(const SweepTable& table, const SweepOptions& o,
                                                              const std::string& program)
{
    // Needs o.figures_dir to be set, since it is dereferenced for the paths. Nothing touches the
    // disk here; callers make the folder and write the files afterwards.
    Figure figure;
    draw_landscape(figure.add_axes(), table, o.landscape);
    // One snapshot goes in, so one set of images is expected back; at(0) throws if there is none.
    std::vector<FigureImages> images = render_figures({figure.snapshot()}, o.svg, program);
    std::vector<std::pair<fs::path, std::string>> files{
        {*o.figures_dir / "landscape.png", std::move(images.at(0).png)}};
    if (o.svg) files.emplace_back(*o.figures_dir / "landscape.svg", std::move(images.at(0).svg));
    return files;
}

// Makes the figure folder where it is missing (its parent must exist).
void make_figure_folder(const fs::path& dir)
{
    // create_directories would make missing parents as well, so the rule that the parent must
    // exist rests on this check coming first.
    check_figure_folder(dir);
    std::error_code ec;
    // A folder that already exists returns false without setting ec, so the error code is tested
    // and not the return value.
    fs::create_directories(dir, ec);
    if (ec) throw FileError("cannot make the figure folder \"" + dir.string() + "\": " + ec.message());
}

// Writes the figure files into their folder, made by make_figure_folder.
void write_figures(const std::vector<std::pair<fs::path, std::string>>& files)
{
    // Two loops, so that names are reported only once every file is written; a failed write throws
    // before the first name appears.
    for (const auto& [path, bytes] : files) write_file_atomically(path, bytes);
    for (const auto& [path, bytes] : files) std::cerr << "wrote " << path.string() << "\n";
}

// `plot SWEEP.csv --figures DIR ...`: the landscape of a sweep file.
int plot(const std::string& program, const std::vector<std::string>& args)
{
    try {
        SweepOptions o;
        std::optional<fs::path> input;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            auto value = [&]() -> const std::string& {
                if (i + 1 >= args.size()) throw UsageError("option " + printable_text(a) + " needs an argument");
                return args[++i];
            };
            // Figure options must be tried first, because the next test refuses anything that
            // begins with a dash.
            if (parse_figure_option(a, value, o)) continue;
            // One sweep file is accepted; a second bare word is refused, as is any other option,
            // --help included.
            if (a.starts_with("-") || input) throw UsageError("plot: unexpected \"" + printable_text(a) + "\"");
            input = a;
        }
        if (!input || !o.figures_dir) throw UsageError("plot needs a sweep file and --figures DIR");
        const SweepTable table = read_sweep_csv(read_text_file(*input, std::size_t{1} << 32));
        // Drawn before the folder is made, so a table that cannot be drawn leaves no empty folder
        // behind.
        const auto files = landscape_files(table, o, program);
        make_figure_folder(*o.figures_dir);
        write_figures(files);
    } catch (const UsageError& e) {
        std::cerr << program << ": " << e.what() << "\n" << usage(program);
        return 2;
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string program = argc > 0 ? argv[0] : "vantorel-sweep";
    // With argc 0 the range must start at argv itself: argv + 1 would lie beyond argv + argc.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    if (!args.empty() && args.front() == "merge") return merge(program, {args.begin() + 1, args.end()});
    if (!args.empty() && args.front() == "plot") return plot(program, {args.begin() + 1, args.end()});

    SweepOptions options;
    std::vector<std::pair<std::string, Value>> base;
    try {
        options = parse_arguments(args);
        if (options.help) {
            std::cout << usage(program);
            return 0;
        }
        // Writing the rows would replace the project file the study was read from.
        if (options.project && options.output && same_file(*options.project, *options.output))
            throw UsageError("--output names the --project file");
        options.study.design_count();  // refuses a study too large to count
    } catch (const UsageError& e) {
        std::cerr << program << ": " << e.what() << "\n" << usage(program);
        return 2;
    }
    if (options.threads) set_optimization_threads(*options.threads);

    // Declared outside the try block so that the handlers can still end the line after a failure.
    std::optional<ProgressLine> progress;
    try {
        // Tested before the evaluation so that a long study does not end in a refusal;
        // make_figure_folder tests again when the folder is needed.
        if (options.figures_dir) check_figure_folder(*options.figures_dir);
        options.study.base = base_values(options);
        // Used twice: as the default for showing progress, and to tell the line what it writes to
        // when --progress forces it on without a terminal.
        const bool terminal = isatty(STDERR_FILENO) == 1;
        if (options.progress.value_or(terminal)) progress.emplace("sweep", terminal);
        // Stays empty when no progress is shown.
        SweepProgress callback;
        if (progress)
            callback = [&progress](std::size_t done, std::size_t total) {
                const auto d = static_cast<long long>(done), t = static_cast<long long>(total);
                // The last design closes the line: of 231 designs, a count of 230 updates it and
                // 231 finishes it.
                if (done == total)
                    progress->finish(d, t);
                else
                    progress->update(d, t);
                // True lets the sweep go on; progress display never stops a study.
                return true;
            };

        const auto start = std::chrono::steady_clock::now();
        // The braces evaluate from left to right, and the axis keys stay empty until the loop
        // below fills them. The time taken next covers the evaluation but not the drawing or
        // writing.
        SweepTable table{sweep_comment(options.study), {}, run_sweep(options.study, options.shard, callback)};
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Must come before the table is drawn, written or summarised, and must keep the order of
        // the axes, as the rows' varied values are matched to these keys by position.
        for (const SweepAxis& axis : options.study.axes) table.axis_keys.push_back(axis.key);

        // The figure is drawn and its folder made before the rows are written: a study writes all
        // it was asked for or nothing.
        std::vector<std::pair<fs::path, std::string>> figures;
        if (options.figures_dir) {
            figures = landscape_files(table, options, program);
            make_figure_folder(*options.figures_dir);
        }
        write_output(options.output, options.jsonl ? sweep_jsonl_text(table) : sweep_csv_text(table));
        // The list is empty without --figures, and the call then does nothing.
        write_figures(figures);
        std::cerr << summary(table, seconds) << "\n";
    } catch (const UsageError& e) {
        // The progress line and the message share stderr, so the line is ended first.
        if (progress) progress->abandon();
        // The arguments had already parsed when this was thrown, so the message comes without the
        // usage text.
        std::cerr << program << ": " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        if (progress) progress->abandon();
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
