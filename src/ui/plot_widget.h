#pragma once
// A figure of the figure model shown on a QCustomPlot canvas, and the navigation toolbar
// of such a canvas.
//
// Calculations draw into `ax()` from any thread. A change notification of the figure is
// handed to the GUI thread as a queued call, which renders a snapshot, at most once per
// kRenderInterval; notifications that arrive before the render runs are served by that one
// render.

#include <QElapsedTimer>
#include <QToolBar>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "figures/figure.h"

class QCustomPlot;
class QAction;
class QTimer;

namespace vantorel {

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

signals:
    // The canvas shows new content (its view history no longer applies).
    void rendered();
    // The layout was fitted to a new canvas size; the view is the fitted one again.
    void layout_updated();

private:
    void schedule_render();
    void render_now();
    void canvas_resized();

    std::unique_ptr<Figure> figure_;
    Axes* ax_ = nullptr;
    QCustomPlot* canvas_ = nullptr;
    int observer_id_ = 0;
    std::atomic<bool> render_pending_{false};
    QTimer* render_timer_ = nullptr;
    QElapsedTimer last_render_;  // since the last render
    AxesSnapshot shown_;
    QString title_note_;
};

// The canvas's navigation tools: Back, Forward, Pan and Zoom, with a history of the views
// that panning and rubber-band zooming produced.
class CustomToolbar : public QToolBar {
    Q_OBJECT
public:
    CustomToolbar(PlotWidget* plot, QWidget* parent);

    QAction* back_action() const { return back_; }
    QAction* forward_action() const { return forward_; }
    QAction* pan_action() const { return pan_; }
    QAction* zoom_action() const { return zoom_; }

    struct View {
        double x_lower, x_upper, y_lower, y_upper;
        friend bool operator==(const View&, const View&) = default;
    };
    View current_view() const;
    std::size_t history_size() const { return history_.size(); }

    void back();
    void forward();

private:
    void set_mode(QAction* chosen, bool on);
    void on_press();
    void on_release();
    void apply(const View& view);
    void forget_history();
    void update_actions();

    PlotWidget* plot_;
    QAction* back_;
    QAction* forward_;
    QAction* pan_;
    QAction* zoom_;
    std::vector<View> history_;
    std::size_t position_ = 0;
};

}  // namespace vantorel
