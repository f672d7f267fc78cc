#include "performance/cf_main.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "contours/tic.h"
#include "contours/top_flow.h"
#include "core/console.h"
#include "core/errors.h"
#include "moc/functions_moc.h"
#include "performance/blasius.h"
#include "performance/cf_functions.h"
#include "performance/exit_plane.h"
#include "performance/reference.h"

namespace vantorel {

namespace {

using C = Cf_TIC_functions;
using F = functions_MOC_GE_Sauer;

// Points with their Mach number and flow angle (degrees), in the order formed.
struct Points {
    Sequence x, y, Ma, theta;
    void push(double px, double py, double pM, double pt)
    {
        x.push_back(px), y.push_back(py), Ma.push_back(pM), theta.push_back(pt);
    }
    void push_from(const NetPoints& net, std::size_t i) { push(net.x[i], net.y[i], net.Ma[i], net.theta[i]); }
    void pop() { x.pop_back(), y.pop_back(), Ma.pop_back(), theta.pop_back(); }
    std::size_t size() const { return x.size(); }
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

// The flow on the exit plane of a TIC whose wall is cut inside the turning region or the
// kernel, from the axis to the lip: the net pairs that straddle the plane below the wall
// (`marked`, after a placeholder at the origin) and the states interpolated between them
// (`on_plane`, as drawn).
struct TicExitSamples {
    Points marked, on_plane;
    std::vector<double> y, Ma, theta;  // by radius, from the axis to the wall
};

TicExitSamples sample_cut_tic_exit(const TicContour& tic, int n_lines, double mach)
{
    const WallPoints& w = tic.wall;
    const double X = w.x.back(), Y = w.y.back();
    const NetPoints& net = tic.net;
    const Sequence& x = net.x;
    const Sequence& y = net.y;
    const Sequence& theta = net.theta;
    const Sequence& Ma = net.Ma;
    const double last_kernel_x = tic.last_kernel_x;
    const std::size_t back = 2 * static_cast<std::size_t>(n_lines);

    TicExitSamples out;
    Points& marked = out.marked;
    Points& on_plane = out.on_plane;
    marked.push(0, 0, 0, 0);
    std::optional<std::pair<double, double>> core;  // y and Mach number on the axis side
    for (std::size_t i = 1; i < x.size(); ++i) {
        const bool straddles = (x[i] < X && X < x[i - 1] && y[i - 1] < Y) || (x[i - 1] < X && X < x[i] && y[i] < Y);
        if (!straddles) continue;
        bool accept = false;
        if (last_kernel_x < X)
            accept = theta[i] != 0.0 || y[i] == 0.0;
        else if (last_kernel_x > X)
            accept = y[i - 1] != 0.0 && theta[i] != 0.0;
        if (!accept) continue;
        marked.push_from(net, i - 1);
        marked.push_from(net, i);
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
        if (on_plane.y.back() < Y) on_plane.push(X, Y, w.Ma.back(), w.theta.back());
    } else {
        on_plane.push(X, Y, w.Ma.back(), w.theta.back());
    }
    // From the axis, where the flow is axial in the state of the innermost point, to the wall,
    // by radius.
    out.y = {0.0}, out.Ma = {on_plane.Ma[1]}, out.theta = {0.0};
    for (std::size_t k = 1; k < on_plane.size(); ++k) {
        if (on_plane.y[k] <= out.y.back()) continue;
        out.y.push_back(on_plane.y[k]), out.Ma.push_back(on_plane.Ma[k]), out.theta.push_back(on_plane.theta[k]);
    }
    return out;
}

// The uncut contour's exit: one uniform axial disc at the wall-end Mach number.
ExitPlane uniform_exit_disc(double M_e, double Y, const ExitGas& gas)
{
    ExitPlane e;
    const double mdot = gas.design_massflow;
    const double A_e = C::get_Area_circle(Y);
    const double p_e = gas.gas.pressure(M_e);
    const double V_e = gas.gas.velocity(M_e);
    e.thrust = C::get_Thrust(V_e, p_e, A_e, mdot, gas.p_amb);
    e.F_pressure = (p_e - gas.p_amb) * A_e;
    const double axial = 0.0;  // the flow leaves parallel to the axis: no divergence loss
    e.divergence = C::get_divergence_loss({&mdot, 1}, {&V_e, 1}, {&axial, 1});
    e.p_exit = p_e;
    e.massflow = mdot;
    return e;
}

// The friction loss on the wall, or none: the wall itself is then the wall drawn.
FrictionResult friction_of(const NozzleDesign& d, bool friction, const WallView& wall)
{
    if (friction) return loss_calculation::friction_loss(d, wall);
    return {0.0, Sequence(wall.x.begin(), wall.x.end()), Sequence(wall.y.begin(), wall.y.end())};
}

// The figures of merit shared by both methods.
Performance figures_of_merit(const ExitGas& gas, double g0, const ExitPlane& e, const Sequence& x_wall,
                             const Sequence& y_wall, const FrictionResult& f, double isp_massflow)
{
    const double Y = y_wall.back();
    Performance p;
    p.x_wall = x_wall;
    p.y_wall = y_wall;
    p.ExpansionRatio = C::get_expansion_ratio(Y, gas.rad_throat);
    p.net_ER = C::get_expansion_ratio(f.y_wall.back(), gas.rad_throat);
    p.Thrust = e.thrust;
    p.net_Thrust = e.thrust - f.F_b;
    p.Isp = C::get_Isp(e.thrust, isp_massflow, g0);
    p.net_Isp = C::get_Isp(p.net_Thrust, isp_massflow, g0);
    p.Cf = C::get_Thrust_coefficient(e.thrust, gas.throat_area(), gas.gas.p0);
    p.net_Cf = C::get_Thrust_coefficient(p.net_Thrust, gas.throat_area(), gas.gas.p0);
    p.F_div = e.divergence.force;
    p.F_b = f.F_b;
    p.F_pressure = e.F_pressure;
    p.F_pressure_percent = e.F_pressure / e.thrust * 100.0;
    p.nozzle_length = x_wall.back();
    p.massflow = gas.design_massflow;
    p.P_Env = gas.p_amb;
    p.Exit_P_Summerfield = e.p_exit;
    p.divergence_loss_percent = e.divergence.percent();

    p.one_d = one_d_reference(
        {.gas = gas.gas, .epsilon = p.ExpansionRatio, .rad_throat = gas.rad_throat, .p_amb = gas.p_amb, .g0 = g0});
    p.F_massflow = (p.one_d.massflow - p.massflow) * p.one_d.v_exit;
    p.exit_area = C::get_Area_circle(Y);
    const double ambient_push = gas.p_amb * p.exit_area;
    p.Thrust_vac = p.Thrust + ambient_push;
    p.Cf_vac = C::get_Thrust_coefficient(p.Thrust_vac, gas.throat_area(), gas.gas.p0);
    p.Isp_vac = C::get_Isp(p.Thrust_vac, isp_massflow, g0);
    p.net_Cf_vac = C::get_Thrust_coefficient(p.net_Thrust + ambient_push, gas.throat_area(), gas.gas.p0);
    p.net_Isp_vac = C::get_Isp(p.net_Thrust + ambient_push, isp_massflow, g0);
    // C_F = F / (p0 A_t) and I_sp = F / (mdot g0) give I_sp g0 = C_F c* with c* = p0 A_t / mdot. The
    // mass flow is the throat's, the flow the net carries (uniform at Mach_IVL, a little below the
    // choked flow of the gas formula): the relation holds whenever the design takes that flow.
    p.c_star = gas.gas.p0 * gas.throat_area() / gas.throat_massflow;
    return p;
}

}  // namespace

PerformanceEvaluation evaluate_TIC(const NozzleDesign& d, std::optional<TicPoint> point, bool friction)
{
    const ExitGas gas = ExitGas::of(d);

    // The contour, and the design values to report.
    const double mach = point ? point->Mach : d.exit_Mach();
    TicContour contour = compute_tic(d, mach, point ? std::optional(point->truncation) : std::nullopt);
    const WallPoints& w = contour.wall;
    const double Y = w.y.back();

    FrictionResult f = friction_of(d, friction, {w.x, w.y, w.Ma, w.theta});

    PerformanceEvaluation ev;
    Points on_plane, marked;
    ExitPlane e;
    double mismatch = 0.0;  // the uncut exit is sized by the throat's mass flow
    if (!contour.cut_off) {
        e = uniform_exit_disc(w.Ma.back(), Y, gas);
        marked.push(0, 0, 0, 0);
        on_plane.push(w.x.back(), Y, w.Ma.back(), 0.0);
    } else {
        TicExitSamples s = sample_cut_tic_exit(contour, d.grid.n_lines, mach);
        // The truncated contour's net is sized by the throat's mass flow: its momentum is
        // referred to that flow, and the mismatch is only recorded.
        const ExitThrust exit = exit_thrust({s.y, s.Ma, s.theta}, gas, /*refer_to_throat=*/true);
        e = exit.plane;
        mismatch = exit.mismatch;
        on_plane = std::move(s.on_plane);
        marked = std::move(s.marked);
    }

    ev.result = figures_of_merit(gas, d.g0, e, w.x, w.y, f, gas.design_massflow);
    if (const std::string why = beyond_ideal(e, Y, gas); !why.empty()) throw CalculationError(why);
    Performance& p = ev.result;
    p.method = "TIC";
    p.Mach_exit = mach;
    p.truncation = point ? point->truncation : d.truncation.max_length_percent;
    p.massflow_mismatch_percent = mismatch;

    ev.drawn_x = std::move(f.x_wall), ev.drawn_y = std::move(f.y_wall);
    ev.net_x = std::move(contour.net.x), ev.net_y = std::move(contour.net.y);
    ev.on_plane_x = std::move(on_plane.x), ev.on_plane_y = std::move(on_plane.y);
    ev.marked_x = std::move(marked.x), ev.marked_y = std::move(marked.y);
    return ev;
}

PerformanceEvaluation evaluate_TOP(const NozzleDesign& d, std::optional<TopPoint> point, bool friction)
{
    const ExitGas gas = ExitGas::of(d);
    auto top_failure = [](std::string reason) {
        PerformanceEvaluation failure;
        failure.top = true;
        failure.failure = std::move(reason);
        return failure;
    };

    // The flow field inside the wall; its breakdown is the failure form. In a search a wall
    // that folds back is one more design without a flow, not the end of the search.
    TopFlow flow;
    try {
        flow = point ? compute_top_flow(d, {point->Mach, point->theta_max_deg, point->theta_exit_deg})
                     : compute_top_flow(d, {});
    } catch (const CalculationError& error) {
        if (!point) throw;
        return top_failure(error.what());
    }
    if (flow.failed()) {
        console_print("errrrrrror");
        return top_failure(flow.failure);
    }
    const double X = flow.wall_x.back(), Y = flow.wall_y.back();

    FrictionResult f = friction_of(d, friction, {flow.wall_x, flow.wall_y, flow.wall_Mach, flow.wall_theta});

    // The exit plane: the flow's crossings with it, from the axis to the lip, integrated over
    // the radius to second order.
    const ExitThrust exit = exit_thrust({flow.exit_y, flow.exit_Ma, flow.exit_theta}, gas, /*refer_to_throat=*/false);
    if (!exit.failure.empty()) return top_failure(exit.failure);
    const ExitPlane& scaled = exit.plane;

    PerformanceEvaluation ev;
    ev.top = true;
    ev.result = figures_of_merit(gas, d.g0, scaled, flow.wall_x, flow.wall_y, f, scaled.massflow);
    if (const std::string why = beyond_ideal(scaled, Y, gas); !why.empty()) return top_failure(why);
    Performance& p = ev.result;
    p.method = "TOP";
    p.Mach_exit = d.exit_Mach();  // the design's, also for a design point of a search
    p.theta_max_deg = flow.theta_max_deg;
    p.theta_exit_deg = flow.theta_exit_deg;
    p.error_top_main = flow.error_top_main;
    p.massflow_mismatch_percent = exit.mismatch;

    // What the figure marks: the crossings on the exit plane (after a placeholder at the origin).
    ev.drawn_x = std::move(f.x_wall), ev.drawn_y = std::move(f.y_wall);
    ev.net_x = std::move(flow.net.x), ev.net_y = std::move(flow.net.y);
    ev.marked_x = {0.0}, ev.marked_y = {0.0};
    ev.on_plane_x = {0.0}, ev.on_plane_y = {0.0};
    for (const double y : flow.exit_y) ev.on_plane_x.push_back(X), ev.on_plane_y.push_back(y);
    return ev;
}

}  // namespace vantorel
