#include "contours/tic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/errors.h"
#include "core/format.h"
#include "moc/ideal_contour.h"

namespace vantorel {

namespace {

// A wall quantity that reaches a level: rising ones (x, y) meet it at or above the level,
// the falling wall angle at or below. Points upstream of `from_x` never meet it.
struct Threshold {
    const Sequence* quantity;
    double level;
    bool rising = true;
    double from_x = -std::numeric_limits<double>::infinity();
};

// The truncation criterion: one threshold, or two of which the first met counts.
struct Criterion {
    std::string description;  // e.g. "max_width = 200.0"
    std::vector<Threshold> thresholds;
    bool expansion_ratio = false;
};

bool meets(const Threshold& t, const Sequence& x, std::size_t i)
{
    const double q = (*t.quantity)[i];
    return x[i] >= t.from_x && (t.rising ? q >= t.level : q <= t.level);
}

bool meets(const Criterion& c, const Sequence& x, std::size_t i)
{
    return std::any_of(c.thresholds.begin(), c.thresholds.end(), [&](const Threshold& t) { return meets(t, x, i); });
}

// Where on the wall segment from point i - 1 to point i (which meets the criterion and
// i - 1 does not) the criterion is met exactly, as a fraction of the segment.
double fraction_meeting(const Criterion& c, const Sequence& x, std::size_t i)
{
    double s = 1.0;
    for (const Threshold& t : c.thresholds) {
        if (!meets(t, x, i) || x[i - 1] < t.from_x) continue;
        const double q0 = (*t.quantity)[i - 1], q1 = (*t.quantity)[i];
        if (q1 != q0) s = std::min(s, std::clamp((t.level - q0) / (q1 - q0), 0.0, 1.0));
    }
    return s;
}

std::string described(const char* key, double value) { return std::string(key) + " = " + format_real(value); }

Criterion choose_criterion(const Truncation& t, std::optional<double> opt_truncation, const Sequence& x,
                           const Sequence& y, const Sequence& theta, double rad_arc)
{
    const double max_length = t.max_length;
    const double percent = t.max_length_percent;
    const double ER = t.ER;
    const double max_width = t.max_width;
    const double exit_angle = t.exit_angle;
    // A criterion is set when it is non-zero (false counts as zero, a negative value as set).
    const bool l = max_length != 0.0, p = percent != 0.0, e = ER != 0.0, w = max_width != 0.0, a = exit_angle != 0.0;
    const int count = l + p + e + w + a;

    if (opt_truncation || (count == 1 && p)) {
        const double pct = opt_truncation ? *opt_truncation : percent;
        return {described("max_length_percent", pct), {{&x, x.back() * (pct / 100.0)}}};
    }
    if (count == 1 && l) return {described("max_length", max_length), {{&x, max_length}}};
    if (count == 1 && e) {
        // Exit area over throat area: (y / r_t)^2 = ER at the radius r_t sqrt(ER); a ratio
        // not above 0 is met at the throat already.
        const double radius = ER > 0.0 ? y.front() * std::sqrt(ER) : -std::numeric_limits<double>::infinity();
        return {described("ER", ER), {{&y, radius}}, true};
    }
    if (count == 1 && w) return {described("max_width", max_width), {{&y, max_width}}};
    if (count == 1 && a) {
        // Points on the throat arc (x < rad_arc) are never tested: their angles rise from 0.
        return {described("exit_angle", exit_angle), {{&theta, exit_angle, false, rad_arc}}};
    }
    if (count == 2 && l && w)
        return {described("max_length", max_length) + " or " + described("max_width", max_width),
                {{&y, max_width}, {&x, max_length}}};
    throw CalculationError("given TIC parameters are not compatible with each other");
}

}  // namespace

TicContour compute_tic(const NozzleDesign& d, double Mach_exit, std::optional<double> opt_truncation)
{
    console_print("calculating MOC Points...");
    IdealContour ideal = compute_ideal_contour(d, Mach_exit);

    const WallPoints& w = ideal.wall;
    const Sequence& x = w.x;
    const Criterion criterion = choose_criterion(d.truncation, opt_truncation, x, w.y, w.theta, d.throat.arc_radius);

    // The first wall point that meets the criterion ends the kept wall: the lip lies on the
    // segment before it, where the criterion is met exactly. A criterion met only at the
    // ideal contour's own exit keeps the whole wall.
    std::optional<std::size_t> cut;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (meets(criterion, x, i)) {
            cut = i;
            break;
        }
    }
    if (!cut && criterion.expansion_ratio)
        throw CalculationError(
            "desired Expansion Ratio can not be achieved with this contour\n"
            "increase (Mach_exit) in parameters or decrease (ER) in parameters");
    if (cut && *cut == 0)
        throw CalculationError("The truncation criterion " + criterion.description +
                               " is met already at the throat point (x = 0, y = rad_throat), so no wall would "
                               "remain: choose a criterion that cuts further downstream");
    const double s = cut ? fraction_meeting(criterion, x, *cut) : 1.0;
    if (cut && *cut + 1 == x.size() && s == 1.0) cut.reset();

    TicContour tic;
    if (cut) {
        const std::size_t i = *cut;
        auto push = [&w](WallPoints& to, std::size_t k) {
            to.x.push_back(w.x[k]), to.y.push_back(w.y[k]), to.theta.push_back(w.theta[k]), to.Ma.push_back(w.Ma[k]);
        };
        auto lip = [&](const Sequence& v) { return s == 1.0 ? v[i] : v[i - 1] + s * (v[i] - v[i - 1]); };
        WallPoints& kept = tic.wall;
        WallPoints rest;
        for (std::size_t k = 0; k < i; ++k) push(kept, k);
        kept.x.push_back(lip(w.x)), kept.y.push_back(lip(w.y)), kept.theta.push_back(lip(w.theta));
        kept.Ma.push_back(lip(w.Ma));
        rest.x.push_back(kept.x.back()), rest.y.push_back(kept.y.back());
        rest.theta.push_back(kept.theta.back()), rest.Ma.push_back(kept.Ma.back());
        for (std::size_t k = s == 1.0 ? i + 1 : i; k < x.size(); ++k) push(rest, k);
        tic.cut_off = std::move(rest);
    } else {
        tic.wall = std::move(ideal.wall);
    }
    tic.net = std::move(ideal.net);
    tic.ivl = std::move(ideal.ivl);
    tic.theta_max = ideal.theta_max;
    tic.last_kernel_x = ideal.last_kernel_x;
    return tic;
}

}  // namespace vantorel
