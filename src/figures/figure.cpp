/*
 * Holds the content of figures as plain data and tells observers when to draw it; nothing is
 * rendered here. A figure owns its axes, and a colour bar is itself an axes of the figure that
 * points to its host. Callers fill axes through setters, and a reader takes a snapshot, a copy in
 * which the bars are nested under their host. Each axes, each figure and the registry has its own
 * mutex, and no function here holds two of them at once. Notifications go out with no lock held,
 * because observers may call back in.
 */
#include "figures/figure.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <utility>

namespace vantorel {

namespace {

// Atomic, so it can be read and set from several threads without a lock.
std::atomic<double> g_default_line_marker_size{6.0};

std::mutex g_registry_mutex;
std::vector<std::shared_ptr<Figure>> g_registry;

}  // namespace

double default_line_marker_size() { return g_default_line_marker_size.load(); }

void set_default_line_marker_size(double points) { g_default_line_marker_size.store(points); }

// Turns n centres into n + 1 edges: inner edges lie midway between neighbours, and the outer ones
// are extended by half the nearest spacing. Centres 1, 2, 4 give 0.5, 1.5, 3, 5.
std::vector<double> cell_edges(const std::vector<double>& centres)
{
    const std::size_t n = centres.size();
    if (n == 0) return {};
    // One centre has no spacing to go by, so its cell gets a width of 1. The formulas below need
    // at least two centres.
    if (n == 1) return {centres[0] - 0.5, centres[0] + 0.5};
    std::vector<double> edges(n + 1);
    for (std::size_t i = 1; i < n; ++i) edges[i] = 0.5 * (centres[i - 1] + centres[i]);
    edges[0] = centres[0] - 0.5 * (centres[1] - centres[0]);
    edges[n] = centres[n - 1] + 0.5 * (centres[n - 1] - centres[n - 2]);
    return edges;
}

// ---------------------------------------------------------------------------------------
// Axes

Axes::Axes(Figure& figure) : figure_(figure) {}

void Axes::scatter(Scatter s)
{
    // An empty colour list is allowed and means no colours per point. The check comes before the
    // move, so a refused call leaves the axes as they were.
    if (s.x.size() != s.y.size() || (!s.colors.empty() && s.colors.size() != s.x.size()))
        throw std::invalid_argument("scatter: x, y and colours differ in length");
    std::lock_guard lock(mutex_);
    data_.scatters.push_back(std::move(s));
}

void Axes::plot(Line line)
{
    if (line.x.size() != line.y.size()) throw std::invalid_argument("plot: x and y differ in length");
    std::lock_guard lock(mutex_);
    data_.lines.push_back(std::move(line));
}

void Axes::text(Text t)
{
    std::lock_guard lock(mutex_);
    data_.texts.push_back(std::move(t));
}

void Axes::cell_map(CellMap map)
{
    // Every pair of an x and a y centre needs a value: 3 by 2 centres take exactly 6.
    if (map.values.size() != map.x.size() * map.y.size())
        throw std::invalid_argument("cell map: the values do not fill the grid of cell centres");
    for (const std::vector<double>* centres : {&map.x, &map.y})
        if (std::adjacent_find(centres->begin(), centres->end(), std::greater_equal<>()) != centres->end())
            throw std::invalid_argument("cell map: the cell centres do not increase");
    std::lock_guard lock(mutex_);
    data_.cell_maps.push_back(std::move(map));
}

void Axes::region(Region r)
{
    for (const Polygon& p : r.polygons)
        if (p.x.size() != p.y.size()) throw std::invalid_argument("region: a polygon's x and y differ in length");
    std::lock_guard lock(mutex_);
    data_.regions.push_back(std::move(r));
}

void Axes::set_title(std::string title)
{
    std::lock_guard lock(mutex_);
    data_.title = std::move(title);
}

void Axes::set_xlabel(std::string label)
{
    std::lock_guard lock(mutex_);
    data_.xlabel = std::move(label);
}

void Axes::set_ylabel(std::string label)
{
    std::lock_guard lock(mutex_);
    data_.ylabel = std::move(label);
}

void Axes::set_xlim(double lower, double upper)
{
    std::lock_guard lock(mutex_);
    data_.xlim = AxisLimits{lower, upper};
}

void Axes::set_ylim(double lower, double upper)
{
    std::lock_guard lock(mutex_);
    data_.ylim = AxisLimits{lower, upper};
}

void Axes::set_equal_aspect(bool on)
{
    std::lock_guard lock(mutex_);
    data_.equal_aspect = on;
}

void Axes::set_grid(bool on)
{
    std::lock_guard lock(mutex_);
    data_.grid = on;
}

// Puts the content back to its defaults, title, labels and limits included. The attached bar
// pointer and the colour bars in the figure are not touched.
void Axes::clear()
{
    {
        // The scope ends the lock before notify(): an observer that takes a snapshot locks this
        // same mutex and would otherwise deadlock.
        std::lock_guard lock(mutex_);
        data_ = AxesSnapshot{};
    }
    figure_.notify(FigureEvent::Cleared);
}

void Axes::draw_idle() { figure_.draw_idle(); }

void Axes::draw() { figure_.draw(); }

Axes* Axes::attached_cbar() const
{
    std::lock_guard lock(mutex_);
    return attached_cbar_;
}

void Axes::set_attached_cbar(Axes* cbar)
{
    std::lock_guard lock(mutex_);
    attached_cbar_ = cbar;
}

// Holds a value only for axes made by append_colorbar(); for plot axes it is empty.
std::optional<ColorBar> Axes::colorbar() const
{
    std::lock_guard lock(mutex_);
    return colorbar_;
}

AxesSnapshot Axes::content() const
{
    std::lock_guard lock(mutex_);
    return data_;
}

// The bars are collected after content() has released this mutex, since colorbars_of() locks the
// figure and then each bar in turn.
AxesSnapshot Axes::snapshot() const
{
    AxesSnapshot s = content();
    s.colorbars = figure_.colorbars_of(this);
    return s;
}

// Replaces the content and rebuilds the bars as new axes. Pointers to the old bars must not be
// used afterwards, as the figure gives up its ownership of them.
void Axes::restore(const AxesSnapshot& snapshot)
{
    // axes() returns a copy of the list, so removing entries does not disturb the loop.
    for (Axes* a : figure_.axes())
        if (a->host_ == this) figure_.remove_axes(a);
    Axes* last_bar = nullptr;
    // Appending in the order of the snapshot keeps the order that colorbars_of() reports. The last
    // bar becomes the attached one, or null when there are none, so the pointer never refers to a
    // removed bar.
    for (const ColorBar& bar : snapshot.colorbars) last_bar = figure_.append_colorbar(*this, bar);
    {
        std::lock_guard lock(mutex_);
        data_ = snapshot;
        data_.colorbars.clear();  // they live as axes of the figure
        attached_cbar_ = last_bar;
    }
    figure_.notify(FigureEvent::Draw);
}

// ---------------------------------------------------------------------------------------
// Figure

Figure::Figure(double width_in, double height_in) : width_(width_in), height_(height_in)
{
    // The negated form also refuses NaN, which a test for <= 0 would let through.
    if (!(width_in > 0.0) || !(height_in > 0.0)) throw std::invalid_argument("figure size must be positive");
}

// The figure keeps ownership. The pointer survives later additions, because the list holds shared
// pointers, and ends with remove_axes() or the figure.
Axes* Figure::add_axes()
{
    auto axes = std::make_shared<Axes>(*this);
    std::lock_guard lock(mutex_);
    axes_.push_back(axes);
    return axes.get();
}

Axes* Figure::append_colorbar(const Axes& host, ColorBar bar)
{
    auto axes = std::make_shared<Axes>(*this);
    axes->colorbar_ = std::move(bar);
    // The bar and its host are set before the axes joins the list: snapshots read host_ without a
    // lock, so it must not change once others can see it.
    axes->host_ = &host;
    std::lock_guard lock(mutex_);
    axes_.push_back(axes);
    return axes.get();
}

void Figure::remove_axes(const Axes* axes)
{
    std::lock_guard lock(mutex_);
    std::erase_if(axes_, [axes](const std::shared_ptr<Axes>& a) { return a.get() == axes; });
}

std::vector<Axes*> Figure::axes() const
{
    std::lock_guard lock(mutex_);
    std::vector<Axes*> result;
    for (const auto& a : axes_) result.push_back(a.get());
    return result;
}

// The colour bars standing beside `host`, in order of creation.
std::vector<ColorBar> Figure::colorbars_of(const Axes* host) const
{
    // Copying the shared pointers keeps each axes alive after the lock is released, even if
    // another thread removes it meanwhile.
    std::vector<std::shared_ptr<Axes>> all;
    {
        std::lock_guard lock(mutex_);
        all = axes_;
    }
    std::vector<ColorBar> result;
    for (const auto& a : all) {
        if (a->host_ != host) continue;
        if (auto bar = a->colorbar()) result.push_back(std::move(*bar));
    }
    return result;
}

FigureSnapshot Figure::snapshot() const
{
    std::vector<std::shared_ptr<Axes>> all;
    {
        std::lock_guard lock(mutex_);
        all = axes_;
    }
    FigureSnapshot s{width_, height_, {}};
    for (const auto& plot_axes : all) {
        // Axes with a host are colour bars; they appear inside their host's entry and not as plots
        // of their own.
        if (plot_axes->host_ != nullptr) continue;
        AxesSnapshot a = plot_axes->content();
        a.colorbars = colorbars_of(plot_axes.get());
        s.axes.push_back(std::move(a));
    }
    return s;
}

int Figure::add_observer(Observer observer)
{
    std::lock_guard lock(mutex_);
    // Ids count upwards and are not reused after a removal, so an old id cannot remove a newer
    // observer.
    const int id = next_observer_id_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

// An unknown id is ignored. A notify() already under way works on its own copy of the list and may
// still call the removed observer.
void Figure::remove_observer(int id)
{
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Figure::draw_idle() { notify(FigureEvent::DrawIdle); }

void Figure::draw() { notify(FigureEvent::Draw); }

void Figure::notify(FigureEvent event) const
{
    // Called outside the lock: an observer may well take a snapshot right away.
    std::vector<std::pair<int, Observer>> observers;
    {
        std::lock_guard lock(mutex_);
        observers = observers_;
    }
    // Observers run one after another, in order of registration, on the thread that caused the
    // event; a slow one holds up that caller.
    for (const auto& [id, observer] : observers) observer(event);
}

// ---------------------------------------------------------------------------------------
// Registry

std::shared_ptr<Figure> new_figure(double width_in, double height_in)
{
    // Built before the registry is locked: if the size is refused, the exception leaves the
    // registry unchanged.
    auto figure = std::make_shared<Figure>(width_in, height_in);
    std::lock_guard lock(g_registry_mutex);
    g_registry.push_back(figure);
    // The number is the figure's place in the registry, counted from 1, so numbering starts again
    // at 1 after the registry is cleared.
    figure->number_ = static_cast<int>(g_registry.size());
    return figure;
}

std::vector<std::shared_ptr<Figure>> registered_figures()
{
    std::lock_guard lock(g_registry_mutex);
    return g_registry;
}

// Gives up the registry's references only; a figure that is still held elsewhere lives on and
// keeps its number.
void clear_figure_registry()
{
    std::lock_guard lock(g_registry_mutex);
    g_registry.clear();
}

}  // namespace vantorel
