#include "app/result_summary.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "core/console.h"
#include "core/errors.h"
#include "io/design_from_store.h"
#include "io/parameters.h"
#include "io/propellants.h"
#include "io/result_records.h"
#include "io/wall_csv.h"
#include "performance/cf_main.h"
#include "performance/reference.h"

namespace vantorel {

namespace {

std::optional<double> entry(const Record& r, std::string_view name)
{
    if (!r.has(name)) return std::nullopt;
    const RecordValue& v = r.at(name);
    if (const double* d = v.get_if<double>()) return *d;
    if (const auto* i = v.get_if<std::int64_t>()) return static_cast<double>(*i);
    return std::nullopt;
}

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The wall's geometry: expansion ratio, length, exit radius and the angles of its segments.
struct WallGeometry {
    double expansion_ratio, length, exit_radius, exit_angle_deg, max_angle_deg;
};

std::optional<WallGeometry> wall_geometry(const Sequence& x, const Sequence& y, double r_t)
{
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2 || r_t <= 0.0) return std::nullopt;
    WallGeometry g{};
    g.exit_radius = y[n - 1];
    g.expansion_ratio = (g.exit_radius / r_t) * (g.exit_radius / r_t);
    g.length = x[n - 1];
    g.exit_angle_deg = degrees(std::atan2(y[n - 1] - y[n - 2], x[n - 1] - x[n - 2]));
    g.max_angle_deg = -90.0;
    for (std::size_t i = 1; i < n; ++i)
        g.max_angle_deg = std::max(g.max_angle_deg, degrees(std::atan2(y[i] - y[i - 1], x[i] - x[i - 1])));
    return g;
}

// The performance record of the store's TIC or TOP design, evaluated quietly; none when the
// design has no valid flow.
std::optional<Record> evaluate_quietly(const NozzleDesign& d, bool tic, bool friction)
{
    ThreadConsoleRedirect quiet([](std::string_view) {});
    try {
        PerformanceEvaluation ev =
            tic ? evaluate_TIC(d, std::nullopt, friction) : evaluate_TOP(d, std::nullopt, friction);
        if (ev.failed()) return std::nullopt;
        return record_of(std::move(ev));
    } catch (const CalculationError&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<ResultRow> result_rows_of_run(const Record& run_record)
{
    const Parameters& store = parameters();
    const NozzleDesign d = design_from_store(store);
    const bool tic = store.equals("TIC", 1), top = store.equals("TOP", 1);
    const bool friction = store.equals("Boundary_Layer_displacement", 1);
    const double r_t = d.throat.radius;

    // The figures of merit: from the record when it is a performance record, else evaluated.
    std::optional<Record> evaluated;
    const Record* performance = run_record.has("Cf") ? &run_record : nullptr;
    if (!performance && (tic || top)) {
        evaluated = evaluate_quietly(d, tic, friction);
        if (evaluated) performance = &*evaluated;
    }

    const std::optional<WallTable> table = wall_table_of(run_record);
    const std::optional<WallGeometry> wall = table ? wall_geometry(table->x, table->y, r_t) : std::nullopt;
    auto geometric = [&](double WallGeometry::*member) -> std::optional<double> {
        if (!wall) return std::nullopt;
        return (*wall).*member;
    };

    std::optional<double> cone_percent;
    if (wall && wall->expansion_ratio > 1.0) {
        // The 15° cone of the same expansion ratio, from the throat plane.
        const double cone_length =
            r_t * (std::sqrt(wall->expansion_ratio) - 1.0) / std::tan(15.0 * std::numbers::pi / 180.0);
        cone_percent = 100.0 * wall->length / cone_length;
    }

    // The figures of merit, from the evaluation or, for the ideal contour, from the 1-D nozzle
    // of the wall's expansion ratio (its exit flow is uniform and axial by construction).
    struct Figures {
        std::optional<double> Cf, Cf_vac, Isp, Isp_vac, thrust, Cf_1D, shape_loss, friction_loss, c_star;
    } f;
    // With the boundary layer the headline figures are those less the friction force.
    const bool net = friction && performance && performance->has("net_Cf");
    if (performance) {
        auto perf = [&](std::string_view name) { return entry(*performance, name); };
        f.Cf = perf(net ? "net_Cf" : "Cf");
        f.Cf_vac = perf(net ? "net_Cf_vac" : "Cf_vac");
        f.Isp = perf(net ? "net_Isp" : "Isp");
        f.Isp_vac = perf(net ? "net_Isp_vac" : "Isp_vac");
        f.thrust = perf(net ? "net_Thrust" : "Thrust");
        f.Cf_1D = perf("Cf_1D");
        f.c_star = perf("c_star");
        const auto F_1D = perf("Thrust_1D"), F = perf("Thrust"), F_m = perf("F_massflow"), F_b = perf("F_b");
        if (F_1D && F && F_m && *F_1D != 0.0) f.shape_loss = 100.0 * (*F_1D - *F_m - *F) / *F_1D;
        if (net && F_1D && F_b && *F_1D != 0.0) f.friction_loss = 100.0 * *F_b / *F_1D;
    } else if (wall && wall->expansion_ratio >= 1.0 && !tic && !top) {
        const OneDReference ideal = one_d_reference({.gas = d.gas,
                                                     .epsilon = wall->expansion_ratio,
                                                     .rad_throat = r_t,
                                                     .p_amb = d.ambient_pressure,
                                                     .g0 = d.g0});
        f.Cf = ideal.Cf;
        f.Cf_vac = ideal.Cf_vac;
        f.Isp = ideal.Isp;
        f.Isp_vac = ideal.Isp_vac;
        f.thrust = ideal.thrust;
        f.Cf_1D = ideal.Cf;
        f.shape_loss = 0.0;
        // As the evaluations form it: the chamber pressure times the throat area over the mass flow.
        f.c_star = d.gas.p0 * ideal.throat_area / d.design_massflow();
    }

    // "net": less the friction force; "1-D": the ideal contour's uniform exit flow.
    const std::string note = net ? " (net)" : !performance && f.Cf ? " (1-D)" : "";
    std::vector<ResultRow> rows = {
        {"Expansion ratio ε", "-", geometric(&WallGeometry::expansion_ratio), 3,
         entry(run_record, "ExpansionRatio_error")},
        {"Nozzle length", "mm", geometric(&WallGeometry::length), 1, entry(run_record, "nozzle_length_error")},
        {"Length / 15° cone length", "%", cone_percent, 1, std::nullopt},
        {"Exit radius", "mm", geometric(&WallGeometry::exit_radius), 1, std::nullopt},
        {"Exit wall angle", "°", geometric(&WallGeometry::exit_angle_deg), 2, std::nullopt},
        {"Max. wall angle θ_max", "°", geometric(&WallGeometry::max_angle_deg), 2, std::nullopt},
        {"Cf, ambient" + note, "-", f.Cf, 5, net ? std::nullopt : entry(run_record, "Cf_error")},
        {"Cf, vacuum" + note, "-", f.Cf_vac, 5, std::nullopt},
        {"Isp, ambient" + note, "s", f.Isp, 2, std::nullopt},
        {"Isp, vacuum" + note, "s", f.Isp_vac, 2, std::nullopt},
        {"Thrust, ambient" + note, "N", f.thrust, 1, std::nullopt},
        {"1-D ideal Cf, ambient", "-", f.Cf_1D, 5, std::nullopt},
        {"Divergence + non-uniformity loss", "%", f.shape_loss, 3, std::nullopt},
        {"Friction loss (laminar)", "%", f.friction_loss, 3, std::nullopt},
        {"c* (characteristic velocity)", "m/s", f.c_star, 1, std::nullopt},
    };
    // The gas's origin, when a propellant filled it: its mixture ratio, named with the pair and
    // the gamma model.
    if (const auto p = propellant_of_store(store))
        rows.push_back({"O/F of " + p->pair + ", " + propellant_gas_model_text(*p), "-", p->of, 3, std::nullopt});
    return rows;
}

}  // namespace vantorel
