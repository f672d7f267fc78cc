#pragma once
// The retained figure model: what a figure shows, as plain data.
//
// Calculations draw into an `Axes` from any thread; a Qt widget or the headless exporter
// takes `snapshot()` copies and paints them. An Axes and its Figure each guard their state
// with their own mutex, and no call holds one while taking the other, so a worker drawing
// and the GUI thread painting cannot deadlock. Observers of a figure are told about
// `draw_idle()`, `draw()` and `clear()`; they run on the calling thread, outside every lock,
// and are expected to hand the work over to their own thread (e.g. a queued Qt call).
//
// Units follow the figure convention: sizes in inches, line widths and font sizes in points,
// marker areas in points squared; coordinates in data units.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "figures/colormap.h"

namespace vantorel {

// Default figure size (inches) and resolution of exported images (dots per inch).
inline constexpr double kDefaultFigureWidth = 6.4;
inline constexpr double kDefaultFigureHeight = 4.8;
inline constexpr double kExportDpi = 100.0;
// Width (pt) of a line drawn without an explicit width.
inline constexpr double kDefaultLineWidth = 1.5;

// The process-wide default marker size for lines (diameter in pt). It also sets the default
// scatter marker area (its square), so that a figure changing it changes every later figure.
double default_line_marker_size();
void set_default_line_marker_size(double points);

enum class LineStyle { Solid, Dashed, Dotted, DashDot };

struct Scatter {
    std::vector<double> x{};
    std::vector<double> y{};
    Color color = kBlack;                                                          // used when `colors` is empty
    std::vector<Color> colors{};                                                   // one per point, or empty
    double marker_area = default_line_marker_size() * default_line_marker_size();  // pt²
    double z = 1.0;
    std::string label{};
    // The value each point stands for (one per point, or empty), named by `value_name` with
    // its unit: a cursor over the canvas reads the value of the nearest point.
    std::vector<double> values{};
    std::string value_name{};
};

struct Line {
    std::vector<double> x{};
    std::vector<double> y{};
    Color color = kBlack;
    double width = kDefaultLineWidth;  // pt
    double z = 2.0;
    LineStyle style = LineStyle::Solid;
    bool markers = false;                             // a filled circle at every vertex
    double marker_size = default_line_marker_size();  // pt
    std::string label{};
};

// A text whose left-bottom corner sits at (x, y).
struct Text {
    double x = 0.0;
    double y = 0.0;
    std::string text;
    double font_size = 10.0;  // pt
    Color color = kBlack;
    double z = 3.0;
    bool clip = false;  // hide the part outside the axes box
    // A label among many (the values at the points of a net): shown only where it lies wholly
    // inside the axes box and clear of the labels shown before it, judged on screen at every
    // repaint, so that zooming in reveals more of them and none ever spills over.
    bool declutter = false;
};

// A value known on a regular grid of cells, filled in the colours of a colour map (a colour
// bar beside the axes explains them). Cell (i, j) is centred on (x[i], y[j]); its edges lie
// half-way to the neighbouring centres (see cell_edges), so unevenly spaced values are drawn
// as they are. A NaN value leaves its cell blank.
struct CellMap {
    std::vector<double> x{};       // the cell centres along x, increasing
    std::vector<double> y{};       // the cell centres along y, increasing
    std::vector<double> values{};  // x.size() * y.size(), row by row: values[j * x.size() + i]
    ColorMap map = ColorMap::Turbo;
    double vmin = 0.0;  // the values coloured by the ends of the map
    double vmax = 1.0;
    double z = 0.0;
};

// The edges of the cells centred on `centres` (increasing): the mid-points between neighbours
// and, at both ends, the outer centre moved out by half its neighbour's spacing. One centre
// alone gets a cell of width 1. Returns centres.size() + 1 values.
std::vector<double> cell_edges(const std::vector<double>& centres);

// One closed polygon; its last point joins its first.
struct Polygon {
    std::vector<double> x{};
    std::vector<double> y{};
};

enum class Hatch { Diagonal, BackDiagonal, Cross, Horizontal };

// Areas shaded by a hatch of lines in one colour (the background shows between the lines),
// with one legend entry for all of them.
struct Region {
    std::vector<Polygon> polygons{};
    Hatch hatch = Hatch::Diagonal;
    Color color = kBlack;
    double z = 0.5;
    std::string label{};
};

struct AxisLimits {
    double lower = 0.0;
    double upper = 1.0;

    friend bool operator==(const AxisLimits&, const AxisLimits&) = default;
};

// A colour bar: the colour map over vmin..vmax, drawn beside the axes it belongs to.
struct ColorBar {
    std::string label;
    ColorMap map = ColorMap::Turbo;
    double vmin = 0.0;
    double vmax = 1.0;
    double width_fraction = 0.03;  // of the plot axes' width
    double pad = 0.2;              // gap to the plot axes, inches
    // Colours and ticks follow log10 of the value (a quantity spanning decades, such as the
    // pressure through a nozzle); vmin must then be positive.
    bool log_scale = false;
};

// Everything an Axes shows, copied out under its lock.
struct AxesSnapshot {
    std::vector<CellMap> cell_maps;
    std::vector<Region> regions;
    std::vector<Scatter> scatters;
    std::vector<Line> lines;
    std::vector<Text> texts;
    std::string title;
    std::string xlabel;
    std::string ylabel;
    std::optional<AxisLimits> xlim;  // absent: fitted to the data
    std::optional<AxisLimits> ylim;
    bool equal_aspect = false;
    bool grid = false;
    // For plot axes: the colour bars of the figure placed beside them, left to right.
    std::vector<ColorBar> colorbars;
};

class Figure;

class Axes {
public:
    // Axes are made by their figure (Figure::add_axes) and live as long as it does.
    explicit Axes(Figure& figure);
    Axes(const Axes&) = delete;
    Axes& operator=(const Axes&) = delete;

    Figure& figure() const { return figure_; }

    void scatter(Scatter s);
    void plot(Line line);
    void text(Text t);
    // Throws std::invalid_argument when the values do not fill the grid, or the centres do not
    // increase.
    void cell_map(CellMap map);
    // Throws std::invalid_argument when a polygon's x and y differ in length.
    void region(Region r);
    void set_title(std::string title);
    void set_xlabel(std::string label);
    void set_ylabel(std::string label);
    void set_xlim(double lower, double upper);
    void set_ylim(double lower, double upper);
    void set_equal_aspect(bool on);
    void set_grid(bool on);

    // Removes artists, title, labels, limits, aspect and grid, and notifies the figure's
    // observers. The colour-bar reference stays: the next drawing uses it to remove the bar.
    void clear();
    // Asks the figure's observers to repaint (soon / at once).
    void draw_idle();
    void draw();

    // The colour-bar axes the last flow-field drawing attached to these axes, or null.
    Axes* attached_cbar() const;
    void set_attached_cbar(Axes* cbar);

    // Set for an axes that is itself a colour bar.
    std::optional<ColorBar> colorbar() const;
    // The plot axes a colour-bar axes stands beside (null for plot axes).
    const Axes* colorbar_host() const { return host_; }

    // A copy of the content. The `colorbars` member is filled by Figure::snapshot() and by
    // this call alike.
    AxesSnapshot snapshot() const;
    // Puts back what a snapshot of these axes held, colour bars included (those beside
    // the axes now are removed), and notifies the figure's observers.
    void restore(const AxesSnapshot& snapshot);

private:
    friend class Figure;
    AxesSnapshot content() const;

    Figure& figure_;
    mutable std::mutex mutex_;
    AxesSnapshot data_;
    Axes* attached_cbar_ = nullptr;
    std::optional<ColorBar> colorbar_;
    const Axes* host_ = nullptr;  // set once at creation, read without the lock
};

struct FigureSnapshot {
    double width = kDefaultFigureWidth;  // inches
    double height = kDefaultFigureHeight;
    std::vector<AxesSnapshot> axes;  // plot axes only; colour bars ride with their host
};

enum class FigureEvent { DrawIdle, Draw, Cleared };

class Figure {
public:
    Figure(double width_in = kDefaultFigureWidth, double height_in = kDefaultFigureHeight);
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;

    double width() const { return width_; }
    double height() const { return height_; }
    // Position in the figure registry, counting from 1; 0 for a figure made outside it.
    int number() const { return number_; }

    Axes* add_axes();
    // A new colour-bar axes appended to the right of `host` (after any earlier ones).
    Axes* append_colorbar(const Axes& host, ColorBar bar);
    // Removes an axes (plot or colour bar) from the figure; unknown axes are ignored.
    void remove_axes(const Axes* axes);
    // Every axes, plot and colour bar, in order of creation.
    std::vector<Axes*> axes() const;

    FigureSnapshot snapshot() const;

    using Observer = std::function<void(FigureEvent)>;
    int add_observer(Observer observer);
    void remove_observer(int id);
    void draw_idle();
    void draw();

private:
    friend class Axes;
    friend std::shared_ptr<Figure> new_figure(double, double);
    void notify(FigureEvent event) const;
    std::vector<ColorBar> colorbars_of(const Axes* host) const;

    double width_;
    double height_;
    int number_ = 0;
    mutable std::mutex mutex_;
    // shared_ptr so that a snapshot can keep an axes alive after copying the list and
    // releasing the figure's lock.
    std::vector<std::shared_ptr<Axes>> axes_;
    std::vector<std::pair<int, Observer>> observers_;
    int next_observer_id_ = 1;
};

// The figure registry: figures that calculations create when no axes were handed to them.
// Headless runs render every registered figure at the end.
std::shared_ptr<Figure> new_figure(double width_in = kDefaultFigureWidth, double height_in = kDefaultFigureHeight);
std::vector<std::shared_ptr<Figure>> registered_figures();  // in creation order

// The axes a calculation draws into: the caller's, or, when it gave none, the axes of a new
// registered figure of the given size (inches). A figure made here is drawn by show() once
// the drawing is complete.
class DrawTarget {
public:
    DrawTarget(Axes* given, double width_in, double height_in)
    {
        if (given) {
            ax = given;
            return;
        }
        own_ = new_figure(width_in, height_in);
        ax = own_->add_axes();
    }
    void show()
    {
        if (own_) own_->draw();
    }
    Axes* ax;

private:
    std::shared_ptr<Figure> own_;
};
void clear_figure_registry();

}  // namespace vantorel
