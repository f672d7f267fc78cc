#include "io/flow_profiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/wall_csv.h"

namespace vantorel {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

const Sequence* sequence(const Record& r, std::string_view name)
{
    if (!r.has(name) || r.kind(name) != RecordValue::Kind::Sequence) return nullptr;
    return &r.sequence(name);
}

bool all_finite(const Sequence& s)
{
    return std::all_of(s.begin(), s.end(), [](double v) { return std::isfinite(v); });
}

// Why a result without a flow has none: a TOP flow field that broke down says why; a parabola
// is a wall without its flow field unless asked for; a wall displaced by the boundary layer is
// kept as its shape.
std::string why_no_flow(const Record& run, std::string_view what)
{
    const std::string missing(what);
    if (run.has("failure_reason") && run.kind("failure_reason") == RecordValue::Kind::Text)
        return "No " + missing + ": the flow field has no valid flow. " + run.text("failure_reason");
    if (run.has("Error"))
        return "The parabola was computed without its flow field, so there is no " + missing +
               ". Switch on \u201cInclude flow field calculation\u201d and generate it again.";
    return "This result keeps no " + missing +
           " (a wall displaced by the boundary layer is kept without its flow field).";
}

// --- the exit plane of the ideal contour's net

// A state on the exit plane: radius (mm), Mach number, flow angle (degrees).
struct PlaneState {
    double r, Mach, theta;
};

// Points first..last of the net, one right-running characteristic stored point after point.
struct NetLine {
    std::size_t first, last;
};

// The lines of the net of an ideal contour (or TIC) of n_lines n, as the kernel and the
// turning region store them after the placeholder at position 0: the inner region's rows
// r = 1..n of 2r - 1 points, the middle region's rows of 2n points (from the throat arc to the
// axis), then the turning region's 2n - 1 rows of 2n points (from the last characteristic
// back toward the wall).
struct NetLayout {
    std::vector<NetLine> kernel;   // inner and middle rows, each ending on the axis
    std::vector<NetLine> turning;  // each starting on the last characteristic
};

// None when the net's size fits no such layout.
std::optional<NetLayout> net_layout(std::size_t size, std::size_t n)
{
    const std::size_t inner = n * n, row = 2 * n, turning = (row - 1) * row;
    if (n < 2 || size < 1 + inner + turning) return std::nullopt;
    const std::size_t middle = size - 1 - inner - turning;
    if (middle == 0 || middle % row != 0) return std::nullopt;
    NetLayout layout;
    for (std::size_t r = 1; r <= n; ++r) layout.kernel.push_back({(r - 1) * (r - 1) + 1, r * r});
    for (std::size_t start = inner + 1; start < inner + 1 + middle; start += row)
        layout.kernel.push_back({start, start + row - 1});
    for (std::size_t start = inner + 1 + middle; start < size; start += row)
        layout.turning.push_back({start, start + row - 1});
    return layout;
}

struct NetSequences {
    const Sequence &x, &y, &Ma, &theta;
    bool defined(std::size_t i) const
    {
        return std::isfinite(x[i]) && std::isfinite(y[i]) && std::isfinite(Ma[i]) && std::isfinite(theta[i]);
    }
};

// The ideal contour's or TIC's exit plane x = X, up to the lip radius Y, from its net.
std::optional<std::vector<PlaneState>> sample_net_exit(const NetSequences& net, std::size_t n_lines, double X, double Y)
{
    const std::optional<NetLayout> layout = net_layout(net.x.size(), n_lines);
    if (!layout) return std::nullopt;
    const double inside = Y * (1.0 + 1e-12);
    std::vector<PlaneState> states;

    // Crossings of the net's characteristics, linear in x between the points around the plane.
    auto cross = [&](const NetLine& line) {
        for (std::size_t i = line.first; i <= line.last; ++i) {
            if (!net.defined(i)) continue;
            if (net.x[i] == X && net.y[i] >= 0.0 && net.y[i] <= inside) {
                states.push_back({net.y[i], net.Ma[i], net.theta[i]});
                continue;
            }
            if (i == line.first || !net.defined(i - 1)) continue;
            const std::size_t a = i - 1, b = i;
            if ((net.x[a] - X) * (net.x[b] - X) >= 0.0) continue;
            const double s = (X - net.x[a]) / (net.x[b] - net.x[a]);
            auto along = [s](const Sequence& v, std::size_t p, std::size_t q) { return v[p] + s * (v[q] - v[p]); };
            const double r = along(net.y, a, b);
            if (r >= 0.0 && r <= inside) states.push_back({r, along(net.Ma, a, b), along(net.theta, a, b)});
        }
    };
    for (const NetLine& line : layout->kernel) cross(line);
    for (const NetLine& line : layout->turning) cross(line);

    // The axis: the net's axis points (the ends of the kernel's rows) around the plane; beyond
    // the last of them the axis lies in the uniform flow behind the last characteristic.
    struct AxisPoint {
        double x, Mach;
    };
    std::vector<AxisPoint> axis;
    for (const NetLine& line : layout->kernel)
        if (net.defined(line.last) && net.y[line.last] == 0.0) axis.push_back({net.x[line.last], net.Ma[line.last]});
    if (axis.empty()) return std::nullopt;
    std::sort(axis.begin(), axis.end(), [](const AxisPoint& p, const AxisPoint& q) { return p.x < q.x; });
    const auto after =
        std::upper_bound(axis.begin(), axis.end(), X, [](double x, const AxisPoint& p) { return x < p.x; });
    double axis_Mach = axis.back().Mach;
    if (after == axis.begin())
        axis_Mach = axis.front().Mach;
    else if (after != axis.end()) {
        const AxisPoint& p = *(after - 1);
        const AxisPoint& q = *after;
        axis_Mach = q.x > p.x ? p.Mach + (X - p.x) / (q.x - p.x) * (q.Mach - p.Mach) : p.Mach;
    }
    states.push_back({0.0, axis_Mach, 0.0});

    // Behind the last characteristic (from the kernel's end on the axis to the lip; the turning
    // region's rows start on it) the flow is uniform, so each right-running characteristic
    // from it is straight, at the angle theta - mu, and keeps the state it starts with.
    std::vector<std::size_t> last_characteristic{layout->kernel.back().last};
    for (const NetLine& line : layout->turning) last_characteristic.push_back(line.first);
    for (const std::size_t i : last_characteristic) {
        if (!net.defined(i) || net.x[i] > X || net.Ma[i] < 1.0) continue;
        const double mu = std::asin(1.0 / net.Ma[i]);
        const double r = net.y[i] + (X - net.x[i]) * std::tan(net.theta[i] * kDeg - mu);
        if (r >= 0.0 && r <= inside) states.push_back({r, net.Ma[i], net.theta[i]});
    }
    return states;
}

// From the axis to the lip by radius, one state per radius.
void order_by_radius(std::vector<PlaneState>& states)
{
    std::stable_sort(states.begin(), states.end(), [](const PlaneState& a, const PlaneState& b) { return a.r < b.r; });
    states.erase(
        std::unique(states.begin(), states.end(), [](const PlaneState& a, const PlaneState& b) { return a.r == b.r; }),
        states.end());
}

}  // namespace

WallDistributions wall_distributions_of(const Record& run, const IdealGas& gas)
{
    WallDistributions w;
    const std::optional<WallTable> wall = wall_table_of(run);
    if (!wall || wall->x.empty()) {
        w.missing = run.has("failure_reason") ? why_no_flow(run, "wall Mach number") : "This result holds no wall.";
        return w;
    }
    if (wall->Mach.empty()) {
        w.missing = why_no_flow(run, "wall Mach number");
        return w;
    }
    if (!all_finite(wall->Mach)) {
        w.missing = "The wall Mach number of this result is undefined at some wall points.";
        return w;
    }
    auto pressures = [&gas](const Sequence& Mach) {
        Sequence p(Mach.size());
        std::transform(Mach.begin(), Mach.end(), p.begin(), [&gas](double M) { return gas.pressure(M); });
        return p;
    };
    // The net's states are supersonic; a wall point below Mach 1 is one the flow field gives no
    // state (the TOP flow field's throat point holds the placeholder 0) and is left out.
    for (std::size_t i = 0; i < wall->x.size(); ++i) {
        if (wall->Mach[i] < 1.0) continue;
        w.x.push_back(wall->x[i]);
        w.Mach.push_back(wall->Mach[i]);
    }
    if (w.x.size() < 2) {
        w = WallDistributions{};
        w.missing = "The wall of this result has no supersonic flow values.";
        return w;
    }
    w.pressure = pressures(w.Mach);
    // A TIC: the ideal wall beyond the lip, where the record keeps it.
    const Sequence* cut_x = sequence(run, "v_x_wall");
    const Sequence* cut_Mach = sequence(run, "v_Mach_wall");
    if (cut_x && cut_Mach && cut_x->size() == cut_Mach->size() && all_finite(*cut_Mach)) {
        w.cut_off_x = *cut_x;
        w.cut_off_Mach = *cut_Mach;
        w.cut_off_pressure = pressures(w.cut_off_Mach);
    }
    return w;
}

ExitProfile exit_profile_of(const Record& run)
{
    ExitProfile e;
    const std::optional<WallTable> wall = wall_table_of(run);
    if (!wall || wall->x.empty()) {
        e.missing = run.has("failure_reason") ? why_no_flow(run, "exit-plane flow") : "This result holds no wall.";
        return e;
    }
    e.x_exit = wall->x.back();
    const double Y = wall->y.back();

    // A TOP flow field gives its own crossings of the exit plane.
    const Sequence* exit_y = sequence(run, "exit_y");
    const Sequence* exit_Ma = sequence(run, "exit_Ma");
    const Sequence* exit_theta = sequence(run, "exit_theta");
    if (exit_y && exit_Ma && exit_theta) {
        if (exit_y->empty() || exit_Ma->size() != exit_y->size() || exit_theta->size() != exit_y->size() ||
            !all_finite(*exit_y) || !all_finite(*exit_Ma) || !all_finite(*exit_theta)) {
            e.missing = "The exit-plane flow of this result is incomplete.";
            return e;
        }
        e.r = *exit_y, e.Mach = *exit_Ma, e.theta_deg = *exit_theta;
        return e;
    }

    // The ideal contour and the TIC: their net.
    const Sequence* x = sequence(run, "x");
    const Sequence* y = sequence(run, "y");
    const Sequence* Ma = sequence(run, "Ma");
    const Sequence* theta = sequence(run, "theta");
    const Sequence* ivl = sequence(run, "x_IVL");
    if (!x || !y || !Ma || !theta || !ivl) {
        e.missing = why_no_flow(run, "exit-plane flow");
        return e;
    }
    const std::size_t n = x->size();
    std::optional<std::vector<PlaneState>> states;
    if (y->size() == n && Ma->size() == n && theta->size() == n)
        states = sample_net_exit({*x, *y, *Ma, *theta}, ivl->size(), e.x_exit, Y);
    if (!states) {
        e.missing = "The characteristic net of this result is not laid out as the ideal contour's.";
        return e;
    }
    // The lip: the flow at the wall's last point.
    if (!wall->Mach.empty() && std::isfinite(wall->Mach.back()))
        states->push_back({Y, wall->Mach.back(), wall->angle_deg.back()});
    order_by_radius(*states);
    for (const PlaneState& s : *states) {
        e.r.push_back(s.r);
        e.Mach.push_back(s.Mach);
        e.theta_deg.push_back(s.theta);
    }
    return e;
}

}  // namespace vantorel
