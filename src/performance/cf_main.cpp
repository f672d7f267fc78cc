#include "performance/cf_main.h"

#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "contours/tic.h"
#include "contours/top_flow.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/parameters.h"
#include "moc/functions_moc.h"
#include "performance/blasius.h"
#include "performance/cf_functions.h"

namespace vantorel {

namespace {

using C = Cf_TIC_functions;
using F = functions_MOC_GE_Sauer;
constexpr double kDeg = std::numbers::pi / 180.0;

struct Gas {
    double gamma, R, T0, p0, rho0, p_amb, rad_throat;

    static Gas from_store()
    {
        const Parameters& s = parameters();
        Gas g{s.get_real("gamma"), s.get_real("R_spec"), s.get_real("CC_T"), s.get_real("CC_P"), 0.0,
              s.get_real("Env_P"), s.get_real("rad_throat")};
        g.rho0 = C::get_ideal_gas_density(g.p0, g.R, g.T0);
        return g;
    }
    double velocity(double M) const { return C::get_Velocity_isentropic(gamma, R, T0, std::asin(1.0 / M)); }
    double pressure(double M) const { return C::get_Pressure_isentropic(M, gamma, p0); }
    double density(double M) const { return C::get_Density_isentropic(M, rho0, gamma); }
    double throat_area() const { return C::get_Area_circle(rad_throat); }
    // The flow the characteristic net carries: uniform and axial at the initial value line's
    // Mach number across the throat.
    double throat_massflow() const
    {
        const double M = parameters().get_real("Mach_IVL");
        return density(M) * velocity(M) * throat_area();
    }

    // Design mass flow: the store's, or the flow through the throat at the initial value
    // line's Mach number.
    double design_massflow() const
    {
        const double stored = parameters().get_real("massflow");
        return stored != 0.0 ? stored : throat_massflow();
    }
};

// Points with their Mach number and flow angle (degrees), in the order formed.
struct Points {
    Sequence x, y, Ma, theta;
    void push(double px, double py, double pM, double pt) { x.push_back(px), y.push_back(py), Ma.push_back(pM), theta.push_back(pt); }
    void push_from(const Record& net, std::size_t i)
    {
        push(net.sequence("x")[i], net.sequence("y")[i], net.sequence("Ma")[i], net.sequence("theta")[i]);
    }
    void pop() { x.pop_back(), y.pop_back(), Ma.pop_back(), theta.pop_back(); }
    std::size_t size() const { return x.size(); }
    Points without_first() const
    {
        Points p;
        for (std::size_t i = 1; i < size(); ++i) p.push(x[i], y[i], Ma[i], theta[i]);
        return p;
    }
};

// One point at x = X per marked pair (entries 2k-1, 2k), interpolated linearly in x; the
// first point above the wall end Y is dropped and ends the collection.
void interpolate_on_exit_plane(const Points& marked, double X, double Y, Points& on_plane)
{
    for (std::size_t k = 1; k + 1 < marked.size(); k += 2) {
        auto at = [&](const Sequence& v) { return F::interpolate(marked.x[k], v[k], X, marked.x[k + 1], v[k + 1]); };
        on_plane.push(X, at(marked.y), at(marked.Ma), at(marked.theta));
        if (on_plane.y.back() > Y) {
            on_plane.pop();
            break;
        }
    }
}

struct ExitPlane {
    double thrust = 0, F_pressure = 0, massflow = 0, p_exit = 0;
    double momentum = 0;  // the momentum part of the thrust, N
    DivergenceLoss divergence;  // of the mass flows the thrust uses
};

// The exit plane from the axis (y = 0) to the lip, given by the flow state at increasing radii:
// mass flow, momentum and pressure thrust and divergence loss by the trapezoidal rule over the
// radius (of integrands 2 pi y f(y), second order in the spacing). Nothing is rescaled.
ExitPlane integrate_exit_plane(std::span<const double> y, std::span<const double> Ma, std::span<const double> theta,
                               const Gas& gas)
{
    const std::size_t n = y.size();
    std::vector<double> mdot(n), V(n);
    ExitPlane e;
    for (std::size_t k = 0; k < n; ++k) {
        // Trapezoidal weight of node k: 2 pi y_k (y_(k+1) - y_(k-1)) / 2, in m^2.
        const double lo = k > 0 ? y[k - 1] : y[k], hi = k + 1 < n ? y[k + 1] : y[k];
        const double w = std::numbers::pi * y[k] * (hi - lo) * 1e-6;
        const double cos_t = std::cos(theta[k] * kDeg);
        V[k] = gas.velocity(Ma[k]);
        const double p = gas.pressure(Ma[k]);
        mdot[k] = gas.density(Ma[k]) * V[k] * cos_t * w;
        e.massflow += mdot[k];
        e.momentum += mdot[k] * V[k] * cos_t;
        e.F_pressure += (p - gas.p_amb) * w;
    }
    e.thrust = e.momentum + e.F_pressure;
    e.divergence = C::get_divergence_loss(mdot, V, theta);
    e.p_exit = n > 0 ? gas.pressure(Ma[n - 1]) : 0.0;
    return e;
}

// Above this mismatch between the mass flow through the exit plane and through the throat, in
// percent, an evaluation does not describe its design.
constexpr double kMassMismatchPercent = 2.0;

// The exit plane of an evaluation: integrated, checked against the throat, and scaled.
struct ExitThrust {
    ExitPlane plane;         // with a mass flow given by the user, its momentum part scaled by it
    double mismatch = 0.0;   // exit-plane over throat mass flow, minus 1, percent
    std::string failure;     // why the exit plane does not describe the design; empty when it does
};

// The net carries the flow through the throat (rho V pi r_t^2 on the initial value line); what
// leaves through the exit plane must be the same, and a larger mismatch means the net does not
// describe the flow. A mass flow given by the user scales the momentum thrust (the pressure term
// and the throat area in C_F stay). With `refer_to_throat` the momentum is first referred to the
// throat's mass flow (the mismatch is then only recorded); otherwise nothing else is rescaled.
ExitThrust exit_thrust(std::span<const double> y, std::span<const double> Ma, std::span<const double> theta,
                       const Gas& gas, bool refer_to_throat = false)
{
    ExitThrust t;
    const ExitPlane e = integrate_exit_plane(y, Ma, theta, gas);
    const double throat = gas.throat_massflow();
    t.mismatch = (e.massflow - throat) / throat * 100.0;
    if (!(std::abs(t.mismatch) <= kMassMismatchPercent))
        t.failure = "The mass flow through the exit plane (" + format_real(e.massflow) +
                    " kg/s) differs from the flow through the throat (" + format_real(throat) + " kg/s) by " +
                    format_real(t.mismatch) +
                    " %: the characteristic net does not describe the flow in this wall (its compression waves run "
                    "together into a shock, or the net is too coarse); a wall that turns back less, or a finer "
                    "net (n_lines), can help";
    const double scale = gas.design_massflow() / (refer_to_throat ? e.massflow : throat);
    t.plane = e;
    t.plane.momentum = scale * e.momentum;
    t.plane.thrust = t.plane.momentum + e.F_pressure;
    t.plane.massflow = scale * e.massflow;
    t.plane.divergence.force *= scale;
    t.plane.divergence.ideal_momentum *= scale;
    return t;
}

// No nozzle of expansion ratio (Y / r_t)^2 gives more thrust than the 1-D ideal one: a thrust
// coefficient more than 0.1 % above it is a fault of the evaluation, not a result. The test
// takes the thrust of the nozzle's own flow (a mass flow the user gives scales the momentum
// part; that is the user's choice, not the nozzle's). Returns why, or nothing.
std::string beyond_ideal(const ExitPlane& e, double Y, const Gas& gas)
{
    const double momentum = (e.thrust - e.F_pressure) * gas.throat_massflow() / gas.design_massflow();
    const double Cf = C::get_Thrust_coefficient(momentum + e.F_pressure, gas.throat_area(), gas.p0);
    return C::beyond_ideal_thrust(Cf, gas.gamma, C::get_expansion_ratio(Y, gas.rad_throat), gas.p0, gas.p_amb);
}

struct Friction {
    double F_b = 0.0;
    Sequence x_wall, y_wall;  // displaced, or the wall itself without boundary layer
};

struct Merit {
    double ER, net_ER, net_thrust, Isp, net_Isp, Cf, net_Cf, pressure_percent;
};

Merit figures_of_merit(const ExitPlane& e, double Y, const Friction& f, double isp_massflow, const Gas& gas)
{
    const double g_0 = parameters().get_real("g_0");
    Merit m;
    m.ER = C::get_expansion_ratio(Y, gas.rad_throat);
    m.net_ER = C::get_expansion_ratio(f.y_wall.back(), gas.rad_throat);
    m.net_thrust = e.thrust - f.F_b;
    m.Isp = e.thrust / (isp_massflow * g_0);
    m.net_Isp = m.net_thrust / (isp_massflow * g_0);
    m.Cf = C::get_Thrust_coefficient(e.thrust, gas.throat_area(), gas.p0);
    m.net_Cf = C::get_Thrust_coefficient(m.net_thrust, gas.throat_area(), gas.p0);
    m.pressure_percent = e.F_pressure / e.thrust * 100.0;
    return m;
}

// The entries both record forms share, in their order.
Record performance_record(const Sequence& x_wall, const Sequence& y_wall, const ExitPlane& e, const Merit& m,
                          double F_b, double design_massflow, const char* method, double mach, const Gas& gas)
{
    Record r;
    r.set("x_wall", x_wall);
    r.set("y_wall", y_wall);
    r.set("Cf", m.Cf);
    r.set("Isp", m.Isp);
    r.set("Thrust", e.thrust);
    r.set("ExpansionRatio", m.ER);
    r.set("net_ER", m.net_ER);
    r.set("net_Thrust", m.net_thrust);
    r.set("net_Cf", m.net_Cf);
    r.set("net_Isp", m.net_Isp);
    r.set("F_div", e.divergence.force);
    r.set("F_b", F_b);
    r.set("F_pressure", e.F_pressure);
    r.set("F_pressure_percent", m.pressure_percent);
    r.set("nozzle_length", x_wall.back());
    r.set("massflow", design_massflow);
    r.set("method", method);
    r.set("Mach_exit", mach);
    r.set("P_Env", gas.p_amb);
    r.set("Exit_P_Summerfield", e.p_exit);
    return r;
}

std::string value_text(const Value& v) { return v.kind() == ValueKind::Integer ? std::to_string(v.as_integer()) : format_real(*v.number()); }


// What the figure of an evaluation shows.
void keep_figure_data(PerformanceEvaluation& ev, bool top, Record& net, const Sequence& xw, const Sequence& yw,
                      Friction& f, const Points& on_plane, const Points& marked)
{
    ev.drawable = true;
    ev.top = top;
    ev.wall_x = xw, ev.wall_y = yw;
    ev.drawn_x = std::move(f.x_wall), ev.drawn_y = std::move(f.y_wall);
    ev.net_x = std::move(net.sequence("x")), ev.net_y = std::move(net.sequence("y"));
    ev.on_plane_x = on_plane.x, ev.on_plane_y = on_plane.y, ev.marked_x = marked.x, ev.marked_y = marked.y;
}

}  // namespace

void Cf::draw_evaluation(const PerformanceEvaluation& ev, Axes* ax_geom, Axes* ax_cf, History Cf_history,
                         History count_history, bool optimize)
{
    if (!ev.drawable || !ax_geom) return;
    if (optimize) {
        C::update_plot(ax_geom, ev.drawn_x, ev.drawn_y, ev.net_x, ev.net_y, ev.on_plane_x, ev.on_plane_y, ev.marked_x,
                       ev.marked_y, ev.wall_x, ev.wall_y);
        C::update_Cf(ax_cf, Cf_history, count_history);
    } else if (ev.top) {
        // The single-evaluation figure of a parabola leaves out the origin entries.
        const std::span<const double> px(ev.on_plane_x), py(ev.on_plane_y), mx(ev.marked_x), my(ev.marked_y);
        C::plot_TOP_Cf(ax_geom, ev.drawn_x, ev.drawn_y, ev.net_x, ev.net_y, px.subspan(1), py.subspan(1),
                       mx.subspan(1), my.subspan(1), ev.wall_x, ev.wall_y);
    } else {
        C::plot_TIC_Cf(ax_geom, ev.drawn_x, ev.drawn_y, ev.net_x, ev.net_y, ev.on_plane_x, ev.on_plane_y, ev.marked_x,
                       ev.marked_y, ev.wall_x, ev.wall_y);
    }
}

Record Cf::run_Cf_TIC(Axes* ax_geom, Axes* ax_cf, History Cf_history, History count_history,
                      std::optional<double> Mach, std::optional<double> truncation, bool no_plot, bool no_print,
                      bool Blasius_boundary_layer, bool optimize)
{
    PerformanceEvaluation ev = evaluate_TIC(Mach, truncation, no_print, Blasius_boundary_layer, optimize);
    if (!no_plot) draw_evaluation(ev, ax_geom, ax_cf, Cf_history, count_history, optimize);
    return std::move(ev.record);
}

Record Cf::run_Cf_TOP(Axes* ax_geom, Axes* ax_cf, History Cf_history, History count_history, bool no_plot,
                      bool no_print, std::optional<double> Mach, std::optional<double> theta_max_deg,
                      std::optional<double> theta_exit_deg, bool Blasius_boundary_layer, bool optimize)
{
    PerformanceEvaluation ev =
        evaluate_TOP(no_print, Mach, theta_max_deg, theta_exit_deg, Blasius_boundary_layer, optimize);
    if (!no_plot) draw_evaluation(ev, ax_geom, ax_cf, Cf_history, count_history, optimize);
    return std::move(ev.record);
}

PerformanceEvaluation Cf::evaluate_TIC(std::optional<double> Mach, std::optional<double> truncation, bool no_print,
                                       bool Blasius_boundary_layer, bool optimize)
{
    Axes* const ax_geom = nullptr;  // the friction loss draws nothing here
    const Parameters& store = parameters();
    const Gas gas = Gas::from_store();

    // 1. The contour, and the design values to report.
    Record contour = optimize ? run_TIC(nullptr, Mach, truncation, true)
                              : run_TIC(nullptr, std::nullopt, std::nullopt, true);
    const double mach = Mach ? *Mach : F::Mach_exit(gas.p0, gas.p_amb, gas.gamma);
    const Value truncation_value = truncation ? Value(*truncation) : store.get("max_length_percent");

    // 2. Wall end: the exit plane x = X and the exit radius Y.
    const Sequence& xw = contour.sequence("contour_x");
    const Sequence& yw = contour.sequence("contour_y");
    const Sequence& tw = contour.sequence("theta_contour");
    const Sequence& Mw = contour.sequence("Ma_contour");
    const double X = xw.back(), Y = yw.back();

    // 3. Friction along the displaced wall.
    Friction f;
    if (Blasius_boundary_layer) {
        FrictionResult r = loss_calculation::Blasius_Force_TIC(ax_geom, contour.sequence("x"), contour.sequence("y"),
                                                               contour.sequence("Ma"), xw, yw, tw, Mw, optimize);
        f = {r.F_b, std::move(r.x_wall), std::move(r.y_wall)};
    } else {
        f = {0.0, xw, yw};
    }

    // 4. Design mass flow.
    const double mdot = gas.design_massflow();

    Points marked, on_plane;
    marked.push(0, 0, 0, 0);
    ExitPlane e;
    double mismatch = 0.0;  // the uncut exit is sized by the throat's mass flow
    if (contour.is_null("v_y_wall")) {
        // 5. Uncut contour: the exit is one uniform axial disc at the wall-end Mach number.
        const double M_e = Mw.back();
        const double A_e = C::get_Area_circle(Y);
        const double p_e = gas.pressure(M_e);
        const double V_e = gas.velocity(M_e);
        e.thrust = C::get_Thrust(V_e, p_e, A_e, mdot, gas.p_amb);
        e.F_pressure = (p_e - gas.p_amb) * A_e;
        const double axial = 0.0;  // the uncut exit flow leaves parallel to the axis: no loss
        e.divergence = C::get_divergence_loss({&mdot, 1}, {&V_e, 1}, {&axial, 1});
        e.p_exit = p_e;
        e.massflow = mdot;
        on_plane.push(X, Y, M_e, 0.0);
    } else {
        // 6. Cut contour: the exit plane crosses the net.
        const Sequence& x = contour.sequence("x");
        const Sequence& y = contour.sequence("y");
        const Sequence& theta = contour.sequence("theta");
        const Sequence& Ma = contour.sequence("Ma");
        const double last_kernel_x = contour.real("last_kernel_x");
        const std::size_t back = 2 * static_cast<std::size_t>(store.get_int("n_lines"));
        std::optional<std::pair<double, double>> core;  // y and Mach number on the axis side
        for (std::size_t i = 1; i < x.size(); ++i) {
            const bool straddles = (x[i] < X && X < x[i - 1] && y[i - 1] < Y) || (x[i - 1] < X && X < x[i] && y[i] < Y);
            if (!straddles) continue;
            bool accept = false;
            if (last_kernel_x < X) accept = theta[i] != 0.0 || y[i] == 0.0;
            else if (last_kernel_x > X) accept = y[i - 1] != 0.0 && theta[i] != 0.0;
            if (!accept) continue;
            marked.push_from(contour, i - 1);
            marked.push_from(contour, i);
            if (last_kernel_x < X && !core && i - 1 >= back) {
                const std::size_t a = i - 1, b = i - 1 - back;
                core = std::pair{F::interpolate(x[a], y[a], X, x[b], y[b]), Ma[a]};
            }
        }
        on_plane.push(0, 0, 0, 0);
        interpolate_on_exit_plane(marked, X, Y, on_plane);
        if (last_kernel_x < X && !core) {
            // No row of the turning region crosses the plane below the wall: it lies just
            // before the lip, where the flow below the last characteristic is uniform and
            // axial at the design Mach number. The core reaches up to the last characteristic.
            const double y_lc = (X - last_kernel_x) * std::tan(std::asin(1.0 / mach));
            core = std::pair{std::min(y_lc, Y), mach};
        }
        if (last_kernel_x < X) {
            on_plane.x[0] = X, on_plane.y[0] = core->first, on_plane.Ma[0] = core->second, on_plane.theta[0] = 0.0;
            on_plane.x.insert(on_plane.x.begin(), 0.0);
            on_plane.y.insert(on_plane.y.begin(), 0.0);
            on_plane.Ma.insert(on_plane.Ma.begin(), 0.0);
            on_plane.theta.insert(on_plane.theta.begin(), 0.0);
            // The rings reach the wall: the outermost, from the last point the net gives on
            // the plane to the wall, takes the wall end's state. (Without it the thrust would
            // miss the outermost annulus, several percent of the exit area.)
            if (on_plane.y.back() < Y) on_plane.push(X, Y, Mw.back(), tw.back());
        } else {
            on_plane.push(X, Y, Mw.back(), tw.back());
        }
        // From the axis, where the flow is axial in the state of the innermost point, to the wall,
        // by radius.
        std::vector<double> ys{0.0}, Ms{on_plane.Ma[1]}, ts{0.0};
        for (std::size_t k = 1; k < on_plane.size(); ++k) {
            if (on_plane.y[k] <= ys.back()) continue;
            ys.push_back(on_plane.y[k]), Ms.push_back(on_plane.Ma[k]), ts.push_back(on_plane.theta[k]);
        }
        // The truncated contour's net is sized by the throat's mass flow: its momentum is referred
        // to that flow, and the mismatch is only recorded.
        const ExitThrust exit = exit_thrust(ys, Ms, ts, gas, /*refer_to_throat=*/true);
        e = exit.plane;
        mismatch = exit.mismatch;
    }

    // 7. Figures of merit.
    const Merit m = figures_of_merit(e, Y, f, mdot, gas);
    if (const std::string why = beyond_ideal(e, Y, gas); !why.empty()) throw CalculationError(why);

    // 8. Summary block (printed when no_print is set, as every caller does).
    if (no_print) {
        const char* rule = "-------------------";
        console_print(rule);
        console_print("TIC Nozzle");
        console_print("Design Mach:", mach);
        console_print("Relative truncation:", value_text(truncation_value));
        console_print("Nozzle length:", X, "[mm]");
        console_print(rule);
        console_print("IDEAL:");
        console_print("Expansion Ratio:", m.ER, "[]");
        console_print("massflow_exit:", mdot, "[kg/sec]");
        console_print("Thrust:", e.thrust, "[N]");
        console_print("Thrust - Pressure term:", e.F_pressure, "[N]");
        console_print("Thrust - Pressure term percentage:", m.pressure_percent, "[%]");
        console_print(rule);
        console_print("DIVERGENCE LOSS:");
        console_print("divergence Force.", e.divergence.force, "[N]");
        console_print("divergence Loss:", e.divergence.percent(), "%");
        console_print(rule);
        console_print("BOUNDARY LAYER LOSSES:");
        console_print("net Expansion Ratio:", m.net_ER, "[]");
        console_print("friction Force:", f.F_b, "[N]");
        console_print("friction Loss:", f.F_b / e.thrust * 100.0, "%");
        console_print("net Thrust", m.net_thrust, "[N]");
        console_print(rule);
        console_print("EFFICIENCY:");
        console_print("Isp:", m.Isp, "[sec]");
        console_print("Thrust Coefficient Cf:", m.Cf, "[]");
        console_print("net Isp:", m.net_Isp, "[sec]");
        console_print("net Thrust Coefficient Cf:", m.net_Cf, "[]");
    }

    // 10. Record, and what the figure needs (step 9 draws it).
    PerformanceEvaluation ev;
    ev.record = performance_record(xw, yw, e, m, f.F_b, mdot, "TIC", mach, gas);
    ev.record.set("truncation", *truncation_value.number());
    ev.record.set("divergence_loss_percent", e.divergence.percent());
    ev.record.set("massflow_mismatch_percent", mismatch);
    keep_figure_data(ev, false, contour, xw, yw, f, on_plane, marked);
    return ev;
}

PerformanceEvaluation Cf::evaluate_TOP(bool no_print, std::optional<double> Mach, std::optional<double> theta_max_deg,
                                       std::optional<double> theta_exit_deg, bool Blasius_boundary_layer, bool optimize)
{
    const Gas gas = Gas::from_store();
    const bool no_plot = true;  // passed on to the friction loss, which draws nothing
    Axes* const ax_geom = nullptr;
    // The failure form, with the reason the design has no valid evaluation.
    auto top_failure = [](const std::string& reason) {
        PerformanceEvaluation failure;
        failure.record =
            Record{{"Error_no_exit_point", true}, {"Error_too_high_mach", true}, {"failure_reason", reason}};
        return failure;
    };

    // 1.-2. The flow field inside the wall; its breakdown is the failure form. In a search a
    // wall that folds back is one more design without a flow, not the end of the search.
    Record flow;
    try {
        flow = optimize ? run_TOP_flow(nullptr, true, no_print, Mach, theta_max_deg, theta_exit_deg)
                        : run_TOP_flow(nullptr, true, no_print, std::nullopt, std::nullopt, std::nullopt);
    } catch (const CalculationError& error) {
        if (!optimize) throw;
        return top_failure(error.what());
    }
    if (flow.at("Error_TOP_main") == RecordValue(true)) {
        console_print("errrrrrror");
        return top_failure(flow.text("failure_reason"));
    }
    const Sequence& xw = flow.sequence("contour_x");
    const Sequence& yw = flow.sequence("contour_y");
    const double X = xw.back(), Y = yw.back();

    // 3. Friction.
    Friction f;
    if (Blasius_boundary_layer) {
        FrictionResult r = loss_calculation::Blasius_Force_TOP(ax_geom, flow.sequence("x"), flow.sequence("y"),
                                                               flow.sequence("Ma"), xw, yw, flow.sequence("Mach_wall"),
                                                               flow.sequence("theta_wall"), no_plot, optimize);
        f = {r.F_b, std::move(r.x_wall), std::move(r.y_wall)};
    } else {
        f = {0.0, xw, yw};
    }

    // 4. Exit plane: the flow's crossings with it, from the axis to the lip, integrated over
    // the radius to second order.
    const Sequence& ey = flow.sequence("exit_y");
    const Sequence& eM = flow.sequence("exit_Ma");
    const Sequence& et = flow.sequence("exit_theta");
    const ExitThrust exit = exit_thrust(ey, eM, et, gas);
    if (!exit.failure.empty()) return top_failure(exit.failure);
    const ExitPlane& scaled = exit.plane;
    const double mdot = gas.design_massflow();

    // 5.-6. Figures of merit and the reported design (always the store's).
    const Merit m = figures_of_merit(scaled, Y, f, scaled.massflow, gas);
    if (const std::string why = beyond_ideal(scaled, Y, gas); !why.empty()) return top_failure(why);
    const double mach = F::Mach_exit(gas.p0, gas.p_amb, gas.gamma);

    // What the figure marks: the crossings on the exit plane.
    Points marked, on_plane;
    marked.push(0, 0, 0, 0);
    on_plane.push(0, 0, 0, 0);
    for (std::size_t k = 0; k < ey.size(); ++k) on_plane.push(X, ey[k], eM[k], et[k]);

    PerformanceEvaluation ev;
    Record& r = ev.record;
    r = performance_record(xw, yw, scaled, m, f.F_b, mdot, "TOP", mach, gas);
    // The angles the wall was built with (from the angle table where none was given).
    r.set("Max Angle", flow.real("theta_max_deg"));
    r.set("Exit Angle", flow.real("theta_exit_deg"));
    r.set("Error_TOP_main", flow.at("Error_TOP_main"));
    r.set("Error_no_exit_point", false);
    r.set("Error_too_high_mach", false);
    r.set("divergence_loss_percent", scaled.divergence.percent());
    r.set("massflow_mismatch_percent", exit.mismatch);
    keep_figure_data(ev, true, flow, xw, yw, f, on_plane, marked);
    return ev;
}

}  // namespace vantorel
