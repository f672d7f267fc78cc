// The headless calculation entry: runs the dispatcher once on the parameter store and
// writes the figures and, on request, the result record, the wall contour, the efficiency
// report and the STL solid of the revolved profile.
//
// A run writes everything it was asked for or nothing: the result is checked first (a
// failure form, a figure of merit or a wall that is not real numbers ends the run), then
// every requested text is made in memory, and only then are the files written.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/cad_module.h"
#include "app/dispatcher.h"
#include "app/figure_module.h"
#include "contours/profile.h"
#include "core/errors.h"
#include "core/format.h"
#include "figures/figure.h"
#include "io/atomic_file.h"
#include "io/design_from_store.h"
#include "io/dxf.h"
#include "io/efficiency_report.h"
#include "io/error_estimate_text.h"
#include "io/headless_options.h"
#include "io/parameters.h"
#include "io/project_file.h"
#include "io/propellants.h"
#include "io/provenance.h"
#include "io/record_json.h"
#include "io/set_option.h"
#include "io/stl.h"
#include "io/validation.h"
#include "io/wall_csv.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// The wall of a result: the record's contour, or the general flow's wall sequences.
bool wall_of(const std::optional<CalculationResult>& result, std::span<const double>& x, std::span<const double>& y)
{
    if (!result) return false;
    if (const auto* g = std::get_if<GeneralFlowResult>(&*result)) {
        x = g->wall_x, y = g->wall_y;
        return true;
    }
    const Record& r = std::get<Record>(*result);
    if (!r.has("contour_x") || !r.has("contour_y")) return false;
    x = r.sequence("contour_x"), y = r.sequence("contour_y");
    return true;
}

// The drawing's options from the command line. The throat is where the wall's radius is
// smallest (the first such point).
DxfOptions dxf_options(const HeadlessOptions& o, std::span<const double> x, std::span<const double> y)
{
    DxfOptions d;
    d.form = o.dxf_wall;
    d.chord_tolerance_mm = o.chord_tolerance_mm;
    d.axis = o.dxf_axis;
    d.throat_marker = o.dxf_throat;
    const std::size_t count = std::min(x.size(), y.size());
    if (d.throat_marker && count > 0) {
        const std::size_t throat = static_cast<std::size_t>(std::min_element(y.begin(), y.begin() + count) - y.begin());
        d.throat_x = x[throat];
        d.throat_radius = y[throat];
    }
    return d;
}

// A file to write, made in full before any file is written.
struct PendingFile {
    fs::path path;
    std::string content;
};

// Whether `path` is one of the figure files figure_N.png (figure_N.svg with `svg`) that the
// figure export writes into `dir`.
bool is_figure_file(const fs::path& path, const fs::path& dir, bool svg)
{
    const std::string name = path.filename().string();
    const std::string stem = path.stem().string();
    const std::string ext = path.extension().string();
    if (ext != ".png" && !(svg && ext == ".svg")) return false;
    if (stem.size() <= 7 || stem.compare(0, 7, "figure_") != 0 || stem[7] == '0') return false;
    if (stem.find_first_not_of("0123456789", 7) != std::string::npos) return false;
    const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
    return same_file(parent, dir);
}

// The clash of files named on the command line, if any: outputs that name one file, an output
// or a figure that would replace the project file read.
std::optional<std::string> clash_of(const HeadlessOptions& o)
{
    std::vector<NamedPath> inputs, outputs;
    if (o.project) inputs.push_back({"--project", *o.project});
    if (o.record) outputs.push_back({"--record", *o.record});
    if (o.csv) outputs.push_back({"--csv", *o.csv});
    if (o.report) outputs.push_back({"--report", *o.report});
    if (o.step) outputs.push_back({"--step", *o.step});
    if (o.iges) outputs.push_back({"--iges", *o.iges});
    if (o.dxf) outputs.push_back({"--dxf", *o.dxf});
    if (o.stl) outputs.push_back({"--stl", *o.stl});
    if (auto clash = clashing_paths(inputs, outputs)) return clash;
    if (o.figures) {
        std::vector<NamedPath> named = outputs;
        named.insert(named.end(), inputs.begin(), inputs.end());
        for (const NamedPath& n : named)
            if (is_figure_file(n.path, o.figures_dir, o.svg))
                return n.option + " " + n.path.string() + " names a figure file that --figures " +
                       o.figures_dir.string() + " writes; choose another name or --no-figures";
    }
    return std::nullopt;
}

// The geometry the exports draw: the run's wall, with the convergent section before it when
// the store asks for it (the whole nozzle from the chamber to the exit).
Profile export_profile(const std::optional<CalculationResult>& result, const fs::path& target)
{
    std::span<const double> x, y;
    if (!wall_of(result, x, y))
        throw std::runtime_error("the calculation returned no wall contour to write to " + target.string());
    const Parameters& store = parameters();
    const auto section = convergent_section_from_store(store, design_from_store(store).throat.radius);
    return section ? complete_profile(*section, x, y) : Profile{{x.begin(), x.end()}, {y.begin(), y.end()}};
}

// Geometry exports: a DXF drawing of the profile, and the profile revolved about the axis as
// STEP and IGES models and as an STL mesh.
void add_geometry_files(const HeadlessOptions& options, const std::optional<CalculationResult>& result,
                        const Provenance& provenance, std::vector<PendingFile>& files)
{
    const std::optional<fs::path> target = options.dxf    ? options.dxf
                                           : options.step ? options.step
                                           : options.iges ? options.iges
                                                          : options.stl;
    if (!target) return;
    const Profile p = export_profile(result, *target);
    if (options.dxf)
        files.push_back({*options.dxf, contour_dxf_text(p.x, p.y, dxf_options(options, p.x, p.y), provenance)});
    CadOptions cad;
    if (options.thickness_mm) cad.body = CadOptions::Body::Shell, cad.thickness_mm = *options.thickness_mm;
    if (options.step_ap242) cad.schema = CadOptions::StepSchema::AP242;
    if (options.step) files.push_back({*options.step, cad_model_text(CadFormat::Step, p.x, p.y, cad, provenance)});
    if (options.iges) files.push_back({*options.iges, cad_model_text(CadFormat::Iges, p.x, p.y, cad, provenance)});
    if (options.stl)
        files.push_back({*options.stl, stl_binary(p.x, p.y, options.chord_tolerance_mm,
                                                  options.thickness_mm.value_or(0.0), provenance)});
}

// The texts the options ask for, made from the result, each carrying the provenance of the
// design the result was computed from; throws when one cannot be made.
std::vector<PendingFile> requested_files(const HeadlessOptions& options, const std::optional<CalculationResult>& result,
                                         const Provenance& provenance)
{
    std::vector<PendingFile> files;
    if (options.record) {
        if (!result)
            throw std::runtime_error("the calculation returned no result to write to " + options.record->string());
        const auto* general = std::get_if<GeneralFlowResult>(&*result);
        files.push_back({*options.record, general ? general_flow_to_json(*general, provenance)
                                                  : record_to_json(std::get<Record>(*result), provenance)});
    }
    if (options.csv) {
        std::span<const double> x, y;
        if (!wall_of(result, x, y))
            throw std::runtime_error("the calculation returned no wall contour to write to " + options.csv->string());
        files.push_back({*options.csv, wall_to_csv(x, y, provenance)});
    }
    if (options.report) {
        // The report the window shows after an efficiency run, for the same switches.
        const Record* record = result ? std::get_if<Record>(&*result) : nullptr;
        const Parameters& store = parameters();
        const EfficiencyReport report = efficiency_report(record, store.equals("ideal", 1),
                                                          store.equals("Get_Cf_TIC", 1), store.equals("Get_Cf_TOP", 1),
                                                          !store.equals("Boundary_Layer_displacement", 0), provenance);
        if (!report.exportable || report.text.empty())
            throw std::runtime_error("no efficiency report to write to " + options.report->string() + ": " +
                                     (report.text.empty() ? "set Get_Cf_TIC or Get_Cf_TOP to 1"
                                                          : report.text.substr(0, report.text.find('\n'))));
        files.push_back({*options.report, report.text});
    }
    add_geometry_files(options, result, provenance, files);
    return files;
}

// What can be known before writing: every file goes into an existing folder and replaces no
// folder, and the figure folder is not a file. Catching these first keeps a run that would
// fail on its second file from writing its first.
void check_writable(const std::vector<PendingFile>& files, const HeadlessOptions& options)
{
    std::error_code ec;
    if (options.figures && !registered_figures().empty()) check_figure_folder(options.figures_dir);
    for (const PendingFile& f : files) {
        const fs::path folder = f.path.has_parent_path() ? f.path.parent_path() : fs::path(".");
        // The figure folder is made when the files are written (its own folder must exist).
        const bool figure_folder = options.figures && folder == options.figures_dir && !fs::exists(folder, ec);
        const fs::path needed = figure_folder ? fs::absolute(folder, ec).parent_path() : folder;
        if (!fs::is_directory(needed, ec))
            throw FileError("cannot write \"" + f.path.string() + "\": the folder \"" + needed.string() +
                            "\" does not exist");
        if (fs::is_directory(f.path, ec)) throw FileError("cannot write \"" + f.path.string() + "\": it is a folder");
    }
}

// Writes the files in order. When one fails, the files this call created are removed again;
// a file it replaced keeps its new content, and the message says which.
void write_all(const std::vector<PendingFile>& files)
{
    std::vector<const PendingFile*> created, replaced;
    for (const PendingFile& f : files) {
        std::error_code ec;
        const bool existed = fs::exists(fs::symlink_status(f.path, ec));
        try {
            write_file_atomically(f.path, f.content);
        } catch (const std::exception& e) {
            for (const PendingFile* c : created) fs::remove(c->path, ec);
            std::string message = e.what();
            for (const PendingFile* r : replaced) message += "; already replaced: " + r->path.string();
            throw FileError(message);
        }
        (existed ? replaced : created).push_back(&f);
    }
}

// figure_1.png, figure_2.png, ... (and figure_N.svg beside each with --svg) of every
// registered figure, drawn by the figure renderer.
void add_figure_files(const HeadlessOptions& options, const std::string& program, std::vector<PendingFile>& files)
{
    std::vector<FigureSnapshot> snapshots;
    for (const auto& figure : registered_figures()) snapshots.push_back(figure->snapshot());
    std::vector<FigureImages> images = render_figures(snapshots, options.svg, program);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::string stem = "figure_" + std::to_string(i + 1);
        files.push_back({options.figures_dir / (stem + ".png"), std::move(images[i].png)});
        if (options.svg) files.push_back({options.figures_dir / (stem + ".svg"), std::move(images[i].svg)});
    }
}

// The pairs of the propellant table, one a line, with the O/F and chamber pressures it covers.
std::string propellant_list()
{
    std::string text;
    for (const PropellantPair& p : propellant_table().pairs())
        text += p.name + "\tO/F " + format_general(p.of_min) + " to " + format_general(p.of_max) + ", " +
                format_general(p.pressure_min) + " to " + format_general(p.pressure_max) + " Pa\n";
    return text;
}

// Fills the gas keys from the propellant the options name, at the store's chamber pressure,
// and prints each key set as "KEY VALUE".
void fill_from_propellant(const HeadlessOptions& o)
{
    Parameters& store = parameters();
    const double pressure = store.get_real("CC_P");
    const ChamberState state = propellant_table().state(*o.propellant, pressure, *o.of);
    for (const auto& [key, value] : apply_propellant(store, {*o.propellant, *o.of, pressure, o.gamma_model}, state))
        std::cout << key << " " << format_real(value) << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string program = argc > 0 ? argv[0] : "vantorel-headless";
    HeadlessOptions options;
    try {
        options = parse_headless_arguments(std::vector<std::string>(argv + 1, argv + argc));
        if (const auto clash = clash_of(options)) throw UsageError(*clash);
    } catch (const UsageError& e) {
        std::cerr << program << ": " << e.what() << "\n" << headless_usage(program);
        return 2;
    }
    if (options.help) {
        std::cout << headless_usage(program);
        return 0;
    }
    if (options.list_propellants) {
        std::cout << propellant_list();
        return 0;
    }

    std::optional<CalculationResult> result;
    Provenance provenance;
    try {
        if (options.project) apply_parameters(load_project_file(*options.project), parameters());
        for (const auto& [key, value] : options.sets) set_by_hand(parameters(), key, value);
        if (options.propellant) fill_from_propellant(options);
        provenance = provenance_of(parameters());  // the design as the run reads it
        result = dispatch::main(nullptr);
        if (result) validate_result(*result);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
    if (const Record* r = result ? std::get_if<Record>(&*result) : nullptr)
        if (const auto line = error_estimate_text(*r, parameters().get_int("n_lines"))) std::cout << *line << "\n";
    std::fflush(stdout);

    try {
        std::vector<PendingFile> files = requested_files(options, result, provenance);
        // The record's net is the largest thing held; once the files made from it exist it
        // is not needed while the figures are rendered (they hold their own copies).
        result.reset();
        // The figures are rendered in memory too, so that every output is written or none.
        std::size_t figure_files = 0;
        if (options.figures && !registered_figures().empty()) {
            const std::size_t before = files.size();
            add_figure_files(options, program, files);
            figure_files = files.size() - before;
        }
        check_writable(files, options);
        bool made_figure_folder = false;
        if (figure_files > 0 && !fs::exists(options.figures_dir)) {
            fs::create_directories(options.figures_dir);
            made_figure_folder = true;
        }
        try {
            write_all(files);
        } catch (...) {
            std::error_code ec;
            if (made_figure_folder) fs::remove(options.figures_dir, ec);  // only when left empty
            throw;
        }
        for (std::size_t i = files.size() - figure_files; i < files.size(); ++i)
            std::cerr << "wrote " << files[i].path.string() << "\n";
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
