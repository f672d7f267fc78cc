#include "figures/wall_figures.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "figures/figure.h"

namespace vantorel {

namespace {

constexpr Color kGrey{128, 128, 128};
constexpr Color kNoteColor{90, 90, 90};

// Breaks `text` into lines of at most about `width` characters at spaces, so that a note fits
// a small plot.
std::string wrapped(std::string_view text, std::size_t width)
{
    std::string out, line;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t space = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, space - start);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + '\n';
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        start = space + 1;
    }
    return out + line;
}

void frame(Axes& ax, std::string title, std::string xlabel, std::string ylabel)
{
    ax.set_title(std::move(title));
    ax.set_xlabel(std::move(xlabel));
    ax.set_ylabel(std::move(ylabel));
    ax.set_grid(true);
}

// In place of the curves: the reason there are none, on fixed unit axes.
void say_missing(Axes& ax, std::string_view reason)
{
    ax.set_xlim(0.0, 1.0);
    ax.set_ylim(0.0, 1.0);
    ax.set_grid(false);  // nothing to read off; the note reads better on a plain ground
    ax.text({.x = 0.03, .y = 0.3, .text = wrapped(reason, 30), .font_size = 8.5, .color = kNoteColor});
}

Line curve(std::span<const double> x, std::span<const double> y, Color color, std::string label)
{
    Line line;
    line.x.assign(x.begin(), x.end());
    line.y.assign(y.begin(), y.end());
    line.color = color;
    line.label = std::move(label);
    return line;
}

struct Range {
    double lower, upper;
};

Range range_of(std::initializer_list<std::span<const double>> parts)
{
    Range r{0.0, 0.0};
    bool any = false;
    for (const auto part : parts)
        for (const double v : part) {
            r = any ? Range{std::min(r.lower, v), std::max(r.upper, v)} : Range{v, v};
            any = true;
        }
    return r;
}

// A nearly constant quantity (a uniform exit flow) is shown over at least `span`, centred on
// it, so that rounding noise does not fill the plot.
void show_at_least(Axes& ax, std::span<const double> values, double span)
{
    const Range r = range_of({values});
    if (r.upper - r.lower >= span) return;
    const double middle = 0.5 * (r.lower + r.upper);
    ax.set_ylim(middle - 0.5 * span, middle + 0.5 * span);
}

// The wall Mach number or pressure: the wall alone, or a TIC's kept wall beside the rest of
// the ideal wall.
void plot_along_wall(Axes& ax, const WallDistributions& wall, std::span<const double> kept,
                     std::span<const double> cut_off)
{
    Line designed = curve(wall.x, kept, kBlue, "Kept wall (TIC)");
    if (wall.cut_off_x.empty()) {
        designed.label.clear();
        ax.plot(std::move(designed));
        return;
    }
    Line rest = curve(wall.cut_off_x, cut_off, kGrey, "Cut-off ideal wall");
    rest.style = LineStyle::Dashed;
    ax.plot(std::move(designed));  // the legend below the axes names both
    ax.plot(std::move(rest));
}

void plot_exit(Axes& ax, const ExitProfile& exit, std::span<const double> values, double least_span)
{
    Line line = curve(exit.r, values, kBlue, "");
    line.markers = true;
    line.marker_size = 3.0;
    ax.plot(std::move(line));
    show_at_least(ax, values, least_span);
}

// The title of an exit-plane figure, with the plane's position to a tenth of a millimetre. The
// position is in the title, which wraps on a narrow canvas; beside the radius axis's label it
// ran past the edge of the canvas.
std::string exit_title(const char* what, const ExitProfile& exit)
{
    std::string title = what;
    // No-break spaces keep "x = 4234.1 mm" on one line when the title wraps.
    if (exit.missing.empty())
        title += " at x\u00A0=\u00A0" + format_general(std::round(exit.x_exit * 10.0) / 10.0) + "\u00A0mm";
    return title;
}

// A pressure to three significant digits in the unit that suits it: "17.5 kPa", "10.4 MPa".
std::string pressure_text(double pa)
{
    const double scale = pa >= 1e6 ? 1e6 : pa >= 1e3 ? 1e3 : 1.0;
    const char* unit = pa >= 1e6 ? " MPa" : pa >= 1e3 ? " kPa" : " Pa";
    const double v = pa / scale;
    const double step = v > 0.0 ? std::pow(10.0, std::floor(std::log10(v)) - 2.0) : 1.0;
    return format_general(std::round(v / step) * step) + unit;
}

}  // namespace

void draw_wall_Mach(Axes& ax, const WallDistributions& wall)
{
    frame(ax, "Wall Mach number", "x [mm]", "Mach number [-]");
    if (!wall.missing.empty()) return say_missing(ax, wall.missing);
    plot_along_wall(ax, wall, wall.Mach, wall.cut_off_Mach);
}

void draw_wall_pressure(Axes& ax, const WallDistributions& wall)
{
    const double largest = range_of({wall.pressure, wall.cut_off_pressure}).upper;
    const bool mega = largest >= 1e6;
    frame(ax, "Wall static pressure", "x [mm]", mega ? "Static pressure [MPa]" : "Static pressure [kPa]");
    if (!wall.missing.empty()) return say_missing(ax, wall.missing);
    const double scale = mega ? 1e-6 : 1e-3;
    auto scaled = [scale](const Sequence& p) {
        Sequence out(p.size());
        std::transform(p.begin(), p.end(), out.begin(), [scale](double v) { return v * scale; });
        return out;
    };
    const Sequence shown = scaled(wall.pressure), cut_off = scaled(wall.cut_off_pressure);
    plot_along_wall(ax, wall, shown, cut_off);
    // The tail of the curve lies close to zero beside the throat's pressure: the lip's value is
    // written out, where the pressure has long fallen.
    const Range x = range_of({wall.x, wall.cut_off_x}), p = range_of({shown, cut_off});
    ax.text({.x = x.lower + 0.25 * (x.upper - x.lower),
             .y = p.lower + 0.55 * (p.upper - p.lower),
             .text = "lip: " + pressure_text(wall.pressure.back()),
             .font_size = 9.0,
             .color = kBlue});
}

void draw_exit_Mach(Axes& ax, const ExitProfile& exit)
{
    frame(ax, exit_title("Exit-plane Mach number", exit), "r [mm]", "Mach number [-]");
    if (!exit.missing.empty()) return say_missing(ax, exit.missing);
    plot_exit(ax, exit, exit.Mach, 0.1);
}

void draw_exit_angle(Axes& ax, const ExitProfile& exit)
{
    frame(ax, exit_title("Exit-plane flow angle", exit), "r [mm]", "Flow angle θ [°]");
    if (!exit.missing.empty()) return say_missing(ax, exit.missing);
    plot_exit(ax, exit, exit.theta_deg, 1.0);
}

}  // namespace vantorel
