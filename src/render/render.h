#pragma once
// Draws snapshots of the figure model on a QCustomPlot, and exports registered figures.
//
// Only render.cpp includes <qcustomplot.h> (it is slow to compile); this header forward-
// declares the class, so a widget header can include it cheaply.
//
// Pixel sizes: points and inches are converted at kExportDpi (100 dots per inch) on screen
// and in files alike, so a figure looks the same in the window and in its PNG.
//
// Every function here must run on the GUI thread of a QApplication (QGuiApplication is not
// enough for the widget); headless runs create one with QT_QPA_PLATFORM=offscreen.

#include <filesystem>
#include <string>
#include <vector>

#include "figures/figure.h"

class QCustomPlot;
class QImage;
class QSize;

namespace vantorel {

// Replaces what `plot` shows with the plot axes of `axes` and the colour bars beside them:
// dots (per-point colours), lines, texts in z-order, title, axis labels, limits, grid and a
// colour scale per colour bar. Ends with update_layout() and returns what it returns.
QSize render_axes(const AxesSnapshot& axes, QCustomPlot& plot);

// Re-fits what depends on the plot's pixel size: the colour-bar widths (a share of the axes
// width) and the equal aspect ratio. With equal aspect, set limits are shown exactly: the axes
// box shrinks to the size where a unit is as long in x as in y, centred in the space the layout
// offers, with the title just above it and the colour bars beside it. An axis without set
// limits instead widens its range to fill the box. Call after the viewport changes (on resize,
// or after setViewport on a hidden widget); it replots. A title wider than the canvas is
// broken into lines; a legend of the labelled series sits in rows below the axes, wrapped to
// the canvas's width. Returns the space the equal aspect left unused (pixels across and
// down), which an export can crop.
QSize update_layout(const AxesSnapshot& axes, QCustomPlot& plot);

// The width of a figure's PNG, fit for a report; the drawing is laid out at the figure's own
// size and scaled up to it, so text and lines grow with the image.
inline constexpr int kReportPixelWidth = 1600;

// Renders a figure the size of its inches at kExportDpi, less the space an equal aspect
// leaves unused around the drawing (the image takes the nozzle's shape plus its labels); the
// PNG is then scaled to kReportPixelWidth. A figure shows one plot axes; an
// empty figure renders as empty axes. The figure is drawn in memory and written by
// write_file_atomically (io/atomic_file.h), so a failed export never leaves half a file behind
// and runs exporting into one folder at once each leave complete files. Throws
// std::runtime_error (FileError when writing fails) naming the path.
void export_png(const FigureSnapshot& figure, const std::filesystem::path& path);
void export_svg(const FigureSnapshot& figure, const std::filesystem::path& path);

// The PNG or SVG bytes of a figure, drawn in memory. Needs a QApplication.
std::string render_png(const FigureSnapshot& figure);
std::string render_svg(const FigureSnapshot& figure);

// What `plot` shows now (its current ranges and layout, at its viewport size), for saving
// or copying a canvas of the window. The image has `scale` times the viewport's pixels and
// records kExportDpi × scale as its resolution, so it prints as large as a file of scale 1;
// the PNG is that image, the SVG and PDF draw the same picture as vectors, one viewport pixel
// per 1/kExportDpi inch.
QImage plot_image(QCustomPlot& plot, double scale);
std::string plot_png(QCustomPlot& plot, double scale);
std::string plot_svg(QCustomPlot& plot);
std::string plot_pdf(QCustomPlot& plot);

// Writes figure_1.png, figure_2.png, ... (and figure_N.svg beside each when `svg`) for every
// registered figure into `dir` (created when missing). Returns the written paths in order.
// Needs a QApplication.
std::vector<std::filesystem::path> export_registered_figures(const std::filesystem::path& dir, bool svg);

}  // namespace vantorel
