#pragma once
// A figure of the figure model shown on a QCustomPlot canvas, and the navigation toolbar
// of such a canvas.
//
// Calculations draw into `ax()` from any thread. A change notification of the figure is
// handed to the GUI thread as a queued call, which renders a snapshot, at most once per
// kRenderInterval; notifications that arrive before the render runs are served by that one
// render. A plot on a page that is not shown (another tab) takes the snapshot but draws its
// canvas only when it is shown: a contour run does not pay for the plots of a hidden tab, nor a
// search for its live plots while the user looks at another page.
//
// On the canvas: a left drag pans (unless the toolbar's rubber-band zoom is on), the wheel
// zooms about the cursor, Home (key, double click, toolbar, menu) shows the fitted view
// again, and a read-out gives the data coordinates under the cursor and the value of the
// nearest point of a scatter that carries values. A context menu saves the figure as PNG,
// SVG or PDF and copies it to the clipboard.

#include <QElapsedTimer>
#include <QString>
#include <QToolBar>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "figures/figure.h"

class QCustomPlot;
class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace vantorel {

// The data ranges the canvas shows.
struct PlotView {
    double x_lower, x_upper, y_lower, y_upper;
    friend bool operator==(const PlotView&, const PlotView&) = default;
};

class PlotWidget : public QWidget {
    Q_OBJECT
public:
    // The shortest time between two renders of change notifications (draw() and clear() render
    // at once).
    static constexpr std::chrono::milliseconds kRenderInterval{100};

    explicit PlotWidget(QWidget* parent = nullptr);
    ~PlotWidget() override;

    Figure& figure() { return *figure_; }
    Axes* ax() const { return ax_; }
    QCustomPlot* canvas() const { return canvas_; }

    // Empties the axes (artists, titles, labels, limits, colour bar) and redraws at once.
    void clear();
    // Redraws at once: the view is fitted to the data (or the set limits) again.
    void draw();
    // Renders at once a change of the figure that the canvas does not show yet; nothing when
    // it shows the figure as it is.
    void show_pending();

    // What the canvas shows now (without the title note).
    const AxesSnapshot& shown() const { return shown_; }

    // A note after the title of what is shown, such as "out of date"; empty: none. The
    // canvas is drawn again when the note changes.
    void set_title_note(const QString& note);
    const QString& title_note() const { return title_note_; }

    // The view history, as a matplotlib toolbar keeps it: panning, zooming and Home each
    // add the view they produce after the current one (dropping those ahead of it); its
    // first entry, and every entry Home added, is the fitted view, whatever the canvas size.
    // New content starts a new history.
    PlotView current_view() const;
    std::size_t history_size() const { return history_.size(); }
    bool can_go_back() const { return position_ > 0; }
    bool can_go_forward() const { return position_ + 1 < history_.size(); }
    void home();
    void back();
    void forward();

    // The read-out for a position on the canvas (pixels): "x 12.3 mm  y 4.56 mm", followed
    // by the name and value of the nearest shown point of a scatter with values when one
    // lies within a few pixels; empty outside the axes box.
    QString readout_at(QPointF position) const;
    // The read-out at the cursor, shown in a line under the canvas; empty while the cursor is
    // off the canvas.
    const QString& readout() const { return readout_; }

    // Writes what the canvas shows as PNG (twice the canvas's pixels), SVG or PDF, chosen by
    // the suffix of `path`. Throws FileError or std::runtime_error naming the path; a failed
    // save leaves no file behind.
    void save_figure(const std::filesystem::path& path);
    // Asks for a file name (PNG, SVG or PDF; the suffix of the chosen type is added when the
    // name has none of them) and saves; a failure is shown in a message box.
    void save_figure_interactively();
    // Saves to `path`, showing a failure in a message box. Returns whether the file was written.
    bool save_figure_reporting(const QString& path);
    // Puts the picture of the canvas (twice its pixels) on the clipboard.
    void copy_to_clipboard();

    QLabel* readout_label() const { return readout_label_; }
    QMenu* context_menu() const { return context_menu_; }

    // Whether the canvas waits to be shown to draw what shown() holds.
    bool canvas_behind() const { return canvas_behind_; }

signals:
    // The canvas shows new content (its view history no longer applies).
    void rendered();
    // The layout was fitted to a new canvas size; the view is the history's current one.
    void layout_updated();
    // The view history or the position in it changed.
    void history_changed();
    void readout_changed(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void schedule_render();
    void render_now();
    void render_canvas();
    // The widget or a page holding it (a tab not shown) is hidden within its window.
    bool on_hidden_page() const;
    void set_up_tools();
    void canvas_resized();
    void content_rendered();
    void zoom_at(QPointF position, double steps);
    void record_view(bool from_wheel);
    void apply(const std::optional<PlotView>& entry);
    void set_readout(const QString& text);
    void index_values();

    std::unique_ptr<Figure> figure_;
    Axes* ax_ = nullptr;
    QCustomPlot* canvas_ = nullptr;
    int observer_id_ = 0;
    std::atomic<bool> render_pending_{false};
    QTimer* render_timer_ = nullptr;
    QElapsedTimer last_render_;  // since the last render
    AxesSnapshot shown_;
    bool canvas_behind_ = false;  // shown_ is not drawn yet: the widget is on a hidden page
    QString title_note_;

    // History entries: a view, or none for the fitted view.
    std::vector<std::optional<PlotView>> history_;
    std::size_t position_ = 0;
    PlotView fitted_{0.0, 1.0, 0.0, 1.0};
    // A burst of wheel steps, close in time, is one history entry.
    bool wheel_entry_open_ = false;
    std::chrono::steady_clock::time_point last_wheel_;

    // The points of the shown scatters with values, sorted by x, so that the read-out finds
    // the nearest point by searching only the narrow band of x around the cursor.
    struct ValuePoints {
        std::vector<double> x, y, value;
        QString name;
    };
    std::vector<ValuePoints> value_points_;
    QString readout_;
    QLabel* readout_label_ = nullptr;
    QMenu* context_menu_ = nullptr;
};

// The canvas's tools: Home, Back, Forward, Pan, Zoom (rubber band) and Save figure….
class CustomToolbar : public QToolBar {
    Q_OBJECT
public:
    CustomToolbar(PlotWidget* plot, QWidget* parent);

    QAction* home_action() const { return home_; }
    QAction* back_action() const { return back_; }
    QAction* forward_action() const { return forward_; }
    QAction* pan_action() const { return pan_; }
    QAction* zoom_action() const { return zoom_; }
    QAction* save_action() const { return save_; }

    using View = PlotView;
    View current_view() const { return plot_->current_view(); }
    std::size_t history_size() const { return plot_->history_size(); }

    void back() { plot_->back(); }
    void forward() { plot_->forward(); }

private:
    void set_mode(QAction* chosen, bool on);
    void update_actions();

    PlotWidget* plot_;
    QAction* home_;
    QAction* back_;
    QAction* forward_;
    QAction* pan_;
    QAction* zoom_;
    QAction* save_;
};

}  // namespace vantorel
