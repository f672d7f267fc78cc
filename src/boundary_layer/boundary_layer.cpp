#include "boundary_layer/boundary_layer.h"

#include <cmath>
#include <numbers>

#include "contours/tic.h"
#include "contours/top_flow.h"
#include "core/errors.h"
#include "core/parameters.h"
#include "figures/figure.h"
#include "figures/flow_field.h"
#include "performance/cf_functions.h"

namespace vantorel {

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
using BLF = Boundary_Layer_displacement_functions;
}  // namespace

double BLF::get_Velocity_Mach(double Mach, double CC_T, double R_spec, double gamma)
{
    return Cf_TIC_functions::get_Velocity_isentropic(gamma, R_spec, CC_T, std::asin(1.0 / Mach));
}

double BLF::get_kin_viscos(double mu_0, double T_ref, double S, double T, double rho)
{
    return mu_0 * ((T_ref + S) / (T + S)) * std::pow(T / T_ref, 1.5) / rho;
}

double BLF::get_Reynolds_numb(double U_inf, double x, double kin_viscos) { return U_inf * 0.001 * x / kin_viscos; }

double BLF::get_delta_star(double x, double Re) { return 1.72 * x / std::sqrt(Re); }

WallFlow::WallFlow()
{
    const Parameters& p = parameters();
    T0_ = p.get_real("CC_T");
    R_ = p.get_real("R_spec");
    gamma_ = p.get_real("gamma");
    rho0_ = p.get_real("CC_P") / (R_ * T0_);
    mu_0_ = p.get_real("mu_0");
    T_ref_ = p.get_real("T_ref");
    S_ = p.get_real("S");
}

WallFlowState WallFlow::at(double M) const
{
    const double ratio = 1.0 + (gamma_ - 1.0) / 2.0 * M * M;  // T0 / T
    WallFlowState s;
    s.rho = rho0_ * std::pow(ratio, -1.0 / (gamma_ - 1.0));
    s.T = T0_ / ratio;
    s.V = BLF::get_Velocity_Mach(M, T0_, R_, gamma_);
    s.nu = BLF::get_kin_viscos(mu_0_, T_ref_, S_, s.T, s.rho);
    return s;
}

std::vector<double> running_length(std::span<const double> x, std::span<const double> y)
{
    std::vector<double> s;
    s.reserve(x.size());
    if (x.empty()) return s;
    s.push_back(0.0);
    for (std::size_t i = 1; i < x.size(); ++i)
        s.push_back(s.back() + std::sqrt((x[i] - x[i - 1]) * (x[i] - x[i - 1]) + (y[i] - y[i - 1]) * (y[i] - y[i - 1])));
    return s;
}

namespace {

// Every wall point but the throat point moves outward along the wall normal by the local
// displacement thickness.
void displace(Span x, Span y, Span Mach, Span theta, Sequence& xd, Sequence& yd)
{
    const WallFlow flow;
    const std::vector<double> s = running_length(x, y);
    xd.assign(x.begin(), x.end());
    yd.assign(y.begin(), y.end());
    for (std::size_t i = 1; i < x.size(); ++i) {
        const WallFlowState st = flow.at(Mach[i]);
        const double Re = BLF::get_Reynolds_numb(st.V, s[i], st.nu);
        const double delta = BLF::get_delta_star(s[i], Re);
        xd[i] = x[i] - delta * std::sin(theta[i] * kDeg);
        yd[i] = y[i] + delta * std::cos(theta[i] * kDeg);
    }
}

const ContourInput& required(const std::optional<ContourInput>& input)
{
    if (!input) throw CalculationError("The boundary-layer correction was asked to use a contour but got none");
    return *input;
}

// Figure of a corrected wall, in a figure of its own when no axes were given.
void draw(Axes* ax, FlowFieldMember member, Span xd, Span yd, Span xw, Span yw, Span x, Span y, Span Ma, Span V)
{
    const Parameters& store = parameters();
    // The TOP variant keeps the default figure size.
    DrawTarget target = member == FlowFieldMember::BoundaryLayerTOP
                            ? DrawTarget(ax, kDefaultFigureWidth, kDefaultFigureHeight)
                            : DrawTarget(ax, 12.0, 5.0);
    if (store.get_bool("plot_contour")) {
        const NetStateQuantities q = isentropic_net_state(Ma, store.get_real("CC_T"), store.get_real("CC_P"),
                                                          store.get_real("gamma"), store.get_real("R_spec"));
        if (member == FlowFieldMember::BoundaryLayerTIC)
            BL_Plot_TIC(target.ax, xd, yd, xw, yw, x, y, V, q.temperature, q.pressure, q.density);
        else
            BL_Plot_TOP(target.ax, xd, yd, xw, yw, x, y, V, q.temperature, q.pressure, q.density);
    }
    target.show();
}

void plot_corrected(Axes* ax, FlowFieldMember member, Span xd, Span yd, Span xw, Span yw, Span x, Span y, Span V,
                    Span T, Span p, Span rho)
{
    FlowFieldData d;
    d.wall_x = xd, d.wall_y = yd, d.filter_wall_x = xw, d.filter_wall_y = yw;
    d.x = x, d.y = y, d.velocity = V, d.temperature = T, d.pressure = p, d.density = rho;
    plot_flow_field(ax, d, member);
}

}  // namespace

void BL_Plot_TIC(Axes* ax, Span xd, Span yd, Span xw, Span yw, Span x, Span y, Span V, Span T, Span p, Span rho)
{
    plot_corrected(ax, FlowFieldMember::BoundaryLayerTIC, xd, yd, xw, yw, x, y, V, T, p, rho);
}

void BL_Plot_TOP(Axes* ax, Span xd, Span yd, Span xw, Span yw, Span x, Span y, Span V, Span T, Span p, Span rho)
{
    plot_corrected(ax, FlowFieldMember::BoundaryLayerTOP, xd, yd, xw, yw, x, y, V, T, p, rho);
}

Record run_BL_displace_TIC(Axes* ax, const std::optional<ContourInput>& input, bool no_plot, bool optimize)
{
    Sequence xd, yd;
    if (optimize) {
        const ContourInput& in = required(input);
        displace(in.x_wall, in.y_wall, in.Mach_wall, in.theta_wall, xd, yd);
    } else {
        const Record tic = run_TIC(nullptr, std::nullopt, std::nullopt, true);
        const Sequence& xw = tic.sequence("contour_x");
        const Sequence& yw = tic.sequence("contour_y");
        displace(xw, yw, tic.sequence("Ma_contour"), tic.sequence("theta_contour"), xd, yd);
        if (!no_plot)
            draw(ax, FlowFieldMember::BoundaryLayerTIC, xd, yd, xw, yw, tic.sequence("x"), tic.sequence("y"),
                 tic.sequence("Ma"), tic.sequence("V_sum"));
    }
    Record r;
    r.set("contour_x", std::move(xd));
    r.set("contour_y", std::move(yd));
    return r;
}

Record run_BL_displace_TOP(Axes* ax, const std::optional<ContourInput>& input, bool no_plot, bool optimize)
{
    Sequence xd, yd, xw, yw, Mw, tw;
    RecordValue error_top = 0, no_exit = false, too_high = false;
    if (optimize) {
        const ContourInput& in = required(input);
        xw.assign(in.x_wall.begin(), in.x_wall.end());
        yw.assign(in.y_wall.begin(), in.y_wall.end());
        Mw.assign(in.Mach_wall.begin(), in.Mach_wall.end());
        tw.assign(in.theta_wall.begin(), in.theta_wall.end());
        error_top = false;
        displace(xw, yw, Mw, tw, xd, yd);
    } else {
        Record flow = run_TOP_flow(nullptr, true, true, std::nullopt, std::nullopt, std::nullopt);
        if (!flow.has("contour_x"))
            return Record{{"Error_TOP_main", true},
                          {"Error_no_exit_point", true},
                          {"Error_too_high_mach", true},
                          {"failure_reason", flow.at("failure_reason")}};
        xw = flow.sequence("contour_x"), yw = flow.sequence("contour_y");
        Mw = flow.sequence("Mach_wall"), tw = flow.sequence("theta_wall");
        error_top = flow.at("Error_TOP_main");
        no_exit = flow.at("Error_no_exit_point");
        too_high = flow.at("Error_too_high_mach");
        displace(xw, yw, Mw, tw, xd, yd);
        if (!no_plot)
            draw(ax, FlowFieldMember::BoundaryLayerTOP, xd, yd, xw, yw, flow.sequence("x"), flow.sequence("y"),
                 flow.sequence("Ma"), flow.sequence("V"));
    }
    Record r;
    r.set("contour_x", std::move(xd));
    r.set("contour_y", std::move(yd));
    r.set("theta_contour", std::move(tw));
    r.set("Ma_contour", std::move(Mw));
    r.set("x_wall_ideal", std::move(xw));
    r.set("y_wall_ideal", std::move(yw));
    r.set("Error_TOP_main", error_top);
    r.set("Error_no_exit_point", no_exit);
    r.set("Error_too_high_mach", too_high);
    return r;
}

}  // namespace vantorel
