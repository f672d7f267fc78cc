#include "sweep/sweep.h"

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <optional>
#include <system_error>
#include <utility>

#include "core/console.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/numeric.h"
#include "core/text.h"
#include "core/vector_state.h"
#include "io/design_from_store.h"
#include "io/parameter_table.h"
#include "io/parameters.h"
#include "io/propellants.h"
#include "io/set_option.h"
#include "io/validation.h"
#include "optimization/optimization.h"
#include "performance/cf_main.h"

namespace vantorel {

namespace {

double rounded_to_15_digits(double v)
{
    const std::string text = format_general(v, 15);
    double rounded = v;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

// The most values one axis may take: beyond it a typing slip ("1e9") would only fill memory.
constexpr long long kMostAxisValues = 1'000'000;

[[noreturn]] void refuse_axis(std::string_view text, const std::string& why)
{
    throw UsageError("--vary \"" + printable_text(text) + "\": " + why);
}

// A key a study may vary: its default is a number, or its row accepts numbers (epsilon, whose
// default false means "from the exit Mach number"). Switches choose stages, not designs.
bool is_numeric_key(std::string_view key)
{
    const ParameterRow* row = find_parameter_row(key);
    if (!row || is_switch_key(key)) return false;
    const ValueKind kind = row->value.kind();
    return kind == ValueKind::Integer || kind == ValueKind::Real || row->range.checked();
}

// A value of an axis, read as --set reads numbers.
double axis_number(std::string_view axis_text, std::string_view text)
{
    const Value v = parse_set_value(text);
    if (v.kind() != ValueKind::Integer && v.kind() != ValueKind::Real)
        refuse_axis(axis_text, "\"" + printable_text(text) + "\" is not a finite number");
    return *v.number();
}

// The value an axis writes into a design's store: in the kind of the key's default where that
// is an integer and the value whole (n_lines reads as an integer), else a real.
Value store_value(std::string_view key, double x)
{
    const ParameterRow* row = find_parameter_row(key);
    if (row && row->value.kind() == ValueKind::Integer && x == std::trunc(x) && std::abs(x) < 9.0e15)
        return Value(static_cast<std::int64_t>(x));
    return Value(x);
}

// The store of one design: the base values, then the design's axis values, then, when the
// store names a propellant, its gas keys filled from the table at this design's chamber
// pressure and mixture ratio (so an axis over CC_P or propellant_OF changes the gas).
void fill_design_store(Parameters& store, const SweepStudy& study, const std::vector<double>& values)
{
    for (const auto& [key, value] : study.base) store.set(key, value);
    for (std::size_t a = 0; a < study.axes.size(); ++a)
        store.set(study.axes[a].key, store_value(study.axes[a].key, values[a]));
    if (std::optional<PropellantChoice> choice = propellant_of_store(store)) {
        // The table, not CEA: a study asks for many states, and the table is what the program
        // carries. A state from CEA itself would hold for one O/F and pressure only.
        choice->exact = false;
        const ChamberState state = propellant_table().state(choice->pair, choice->chamber_pressure, choice->of);
        apply_propellant(store, *choice, state);
    }
}

// The stages whose inputs a design of the study needs: the performance evaluation of its method,
// with the boundary-layer keys when the friction loss is included.
StageSwitches study_switches(const SweepStudy& study)
{
    StageSwitches s;
    for (const auto& [key, member] : StageSwitches::keys) s.*member = Value(0);
    if (study.method == SweepMethod::TOP)
        s.Get_Cf_TOP = Value(1);
    else
        s.Get_Cf_TIC = Value(1);
    if (study.boundary_layer) s.Boundary_Layer_displacement = Value(1);
    return s;
}

// The largest of a sequence (the exit radius: the TIC's and the parabola's wall rise to the lip).
double largest(const Sequence& s) { return *std::max_element(s.begin(), s.end()); }

// The evaluation of one design by the study's method. Its console lines are the stage lines of a
// single run; a study of thousands of designs keeps them off the console.
PerformanceEvaluation evaluate(const SweepStudy& study, const NozzleDesign& design)
{
    const ThreadConsoleRedirect quiet([](std::string_view) {});
    switch (study.method) {
    case SweepMethod::Ideal:
        // The ideal contour is the TIC kept to its full length: its wall ends where the last
        // characteristic of the kernel meets it, so the exit flow is uniform and axial at the
        // design exit Mach number, and nothing is cut off.
        return evaluate_TIC(design, TicPoint{design.exit_Mach(), 100.0}, study.boundary_layer);
    case SweepMethod::TIC: return evaluate_TIC(design, std::nullopt, study.boundary_layer);
    case SweepMethod::TOP: return evaluate_TOP(design, std::nullopt, study.boundary_layer);
    }
    throw std::logic_error("unknown sweep method");
}

// One line of text: an error message may hold line breaks, a file row may not.
std::string one_line(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

SweepRow evaluate_row(const SweepStudy& study, std::size_t index)
{
    SweepRow row;
    row.index = index;
    row.varied = study.values_of(index);
    try {
        Parameters store;
        fill_design_store(store, study, row.varied);
        // Checked first, as a run checks it: a refused value is told in the words of its range.
        validate_calculation_inputs(store, study_switches(study));
        const NozzleDesign design = design_from_store(store);
        const SearchSettings criteria = search_settings_from_store(store);
        const PerformanceEvaluation ev = evaluate(study, design);
        if (ev.failed()) {
            row.error = one_line(ev.failure);
            return row;
        }
        const Performance& r = ev.result;
        const bool friction = study.boundary_layer;
        row.expansion_ratio = r.ExpansionRatio;
        row.length_mm = r.nozzle_length;
        row.exit_radius_mm = largest(r.y_wall);
        const std::size_t n = r.x_wall.size();
        if (n >= 2)
            row.exit_wall_angle_deg = std::atan2(r.y_wall[n - 1] - r.y_wall[n - 2], r.x_wall[n - 1] - r.x_wall[n - 2]) *
                                      180.0 / std::numbers::pi;
        row.Cf = friction ? r.net_Cf : r.Cf;
        row.Isp_s = friction ? r.net_Isp : r.Isp;
        row.Cf_vac = friction ? r.net_Cf_vac : r.Cf_vac;
        row.Isp_vac_s = friction ? r.net_Isp_vac : r.Isp_vac;
        row.divergence_loss_percent = r.divergence_loss_percent;
        // The friction force as a share of the vacuum thrust: at ambient pressure an
        // over-expanded nozzle's thrust can be near zero or negative, and a share of it would
        // grow without bound or change sign.
        row.friction_loss_percent = friction ? 100.0 * (1.0 - r.net_Cf_vac / r.Cf_vac) : 0.0;
        row.summerfield_ok = !separates_by_summerfield(r, design.ambient_pressure);
        row.envelope_ok = !outside_envelope(r, criteria);
    } catch (const CalculationError& e) {
        // Nothing of a design half evaluated: the row keeps its place and its values only.
        SweepRow failed;
        failed.index = index;
        failed.varied = std::move(row.varied);
        failed.error = one_line(e.what());
        if (failed.error.empty()) failed.error = "the design failed without a message";
        return failed;
    }
    return row;
}

// An axis over a gas key the propellant fills would be overwritten in every design; an axis
// over the O/F without a propellant would change nothing.
void refuse_axes_over_filled_keys(const SweepStudy& study)
{
    Parameters base;
    for (const auto& [key, value] : study.base) base.set(key, value);
    const std::optional<PropellantChoice> choice = propellant_of_store(base);
    if (!choice) {
        for (const SweepAxis& axis : study.axes)
            if (axis.key == "propellant_OF")
                throw UsageError(
                    "--vary propellant_OF: no propellant is chosen, so the O/F would change nothing "
                    "(choose one with --propellant or on the Flow page)");
        return;
    }
    for (const SweepAxis& axis : study.axes)
        if (propellant_owns_key(axis.key))
            throw UsageError("--vary " + axis.key + ": the propellant " + choice->pair + " fills " + axis.key +
                             " (vary propellant_OF or CC_P instead)");
}

// Reports progress from one thread at a time: at most every 100 ms, and always for the last
// design. The count reported only grows, whichever thread reports it.
class ProgressGate {
public:
    ProgressGate(const SweepProgress& progress, std::size_t total) : progress_(progress), total_(total) {}

    // One more design done; false once the run was asked to stop.
    void design_done()
    {
        const std::size_t done = ++done_;
        if (!progress_) return;
        const auto now = Clock::now();
        const std::lock_guard lock(mutex_);
        const std::size_t latest = std::max(done, done_.load());
        if (latest <= reported_ || (latest < total_ && reported_ > 0 && now - last_ < kInterval)) return;
        reported_ = latest;
        last_ = now;
        if (!progress_(latest, total_)) stop_.store(true);
    }
    bool stopped() const { return stop_.load(); }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{100};
    const SweepProgress& progress_;
    std::size_t total_;
    std::atomic<std::size_t> done_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::size_t reported_ = 0;
    Clock::time_point last_{};
};

}  // namespace

SweepAxis parse_sweep_axis(std::string_view text)
{
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) refuse_axis(text, "expected KEY=FROM:TO:COUNT or KEY=V1,V2,...");
    SweepAxis axis;
    axis.key = std::string(text.substr(0, eq));
    if (!is_numeric_key(axis.key))
        refuse_axis(text, find_parameter_row(axis.key) ? axis.key + " is not a numeric parameter"
                                                       : axis.key + " is not a parameter");
    const std::string_view values = text.substr(eq + 1);
    if (values.empty()) refuse_axis(text, "no values");

    const std::vector<std::string_view> range = split(values, ':');
    if (range.size() == 3) {
        const double from = axis_number(text, range[0]), to = axis_number(text, range[1]);
        const std::string_view c = range[2];
        long long count = 0;
        const auto [end, error] = std::from_chars(c.data(), c.data() + c.size(), count);
        if (c.empty() || end != c.data() + c.size() || error != std::errc() || count < 1 || count > kMostAxisValues)
            refuse_axis(text, "COUNT \"" + printable_text(c) + "\" is not a whole number from 1 to 1000000");
        if (count == 1 && from != to) refuse_axis(text, "one value: FROM and TO must be equal");
        return linear_sweep_axis(std::move(axis.key), from, to, static_cast<int>(count));
    }
    if (range.size() != 1) refuse_axis(text, "expected KEY=FROM:TO:COUNT or KEY=V1,V2,...");
    for (std::string_view v : split(values, ',')) axis.values.push_back(axis_number(text, v));
    if (axis.values.size() > static_cast<std::size_t>(kMostAxisValues)) refuse_axis(text, "more than 1000000 values");
    return axis;
}

SweepAxis linear_sweep_axis(std::string key, double from, double to, int count)
{
    SweepAxis axis;
    axis.key = std::move(key);
    for (double v : linspace(from, to, count)) axis.values.push_back(rounded_to_15_digits(v));
    return axis;
}

std::vector<std::pair<std::string, Value>> sweep_base_of(const Parameters& store) { return store.list_values(); }

std::size_t SweepStudy::design_count() const
{
    // Far more designs than any machine evaluates: a slip in the axes, refused before the count
    // overflows.
    constexpr std::size_t kMostDesigns = 1'000'000'000'000;
    std::size_t count = 1;
    for (const SweepAxis& axis : axes) {
        if (!axis.values.empty() && count > kMostDesigns / axis.values.size())
            throw UsageError("the study holds more than 1e+12 designs");
        count *= axis.values.size();
    }
    return count;
}

std::vector<double> SweepStudy::values_of(std::size_t index) const
{
    std::vector<double> values(axes.size());
    for (std::size_t a = axes.size(); a-- > 0;) {
        const std::size_t n = axes[a].values.size();
        values[a] = axes[a].values[index % n];
        index /= n;
    }
    return values;
}

SweepShard parse_sweep_shard(std::string_view text)
{
    const std::vector<std::string_view> parts = split(text, '/');
    auto whole = [](std::string_view s, int& n) {
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
        return !s.empty() && end == s.data() + s.size() && error == std::errc();
    };
    SweepShard shard;
    if (parts.size() != 2 || !whole(parts[0], shard.index) || !whole(parts[1], shard.count) || shard.index < 1 ||
        shard.index > shard.count)
        throw UsageError("--shard \"" + printable_text(text) + "\": expected I/N with 1 <= I <= N");
    return shard;
}

std::vector<SweepRow> run_sweep(const SweepStudy& study, SweepShard shard, const SweepProgress& progress)
{
    refuse_axes_over_filled_keys(study);
    std::vector<std::size_t> designs;
    const std::size_t count = study.design_count();
    for (std::size_t i = 0; i < count; ++i)
        if (shard.holds(i)) designs.push_back(i);

    std::vector<std::optional<SweepRow>> rows(designs.size());
    ProgressGate gate(progress, designs.size());
    tbb::task_arena arena(optimization_threads());
    arena.execute([&] {
        tbb::parallel_for(std::size_t{0}, designs.size(), [&](std::size_t k) {
            if (gate.stopped()) return;
            // A worker may come from a window's thread with its vector state left in use, which
            // halves the speed of the math library.
            clear_upper_vector_state();
            rows[k] = evaluate_row(study, designs[k]);
            gate.design_done();
        });
    });

    std::vector<SweepRow> done;
    done.reserve(rows.size());
    for (std::optional<SweepRow>& row : rows)
        if (row) done.push_back(std::move(*row));
    return done;
}

}  // namespace vantorel
