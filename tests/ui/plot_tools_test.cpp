// The tools of every plot canvas, driven by real events: wheel zoom about the cursor, drag
// pan, Home and the view history, the cursor read-out, and saving and copying the figure.
// With VANTOREL_SCREENSHOT_DIR set, the canvas with its read-out and context menu is also
// saved there as plot_tools.png.

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <qcustomplot.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ui/plot_widget.h"
#include "ui_support.h"

namespace vantorel::test {
namespace {

// A window with one plot widget and its toolbar, as the pages have them.
struct ToolsFixture {
    QWidget window;
    PlotWidget* plot = new PlotWidget;
    CustomToolbar* toolbar = new CustomToolbar(plot, &window);

    explicit ToolsFixture(const std::function<void(Axes&)>& draw = {})
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(toolbar);
        layout->addWidget(plot);
        window.resize(640, 520);
        window.show();
        Axes& ax = *plot->ax();
        ax.set_xlabel("x [mm]");
        ax.set_ylabel("y [mm]");
        Line line;
        line.x = {0, 10};
        line.y = {0, 5};
        ax.plot(line);
        if (draw) draw(ax);
        plot->draw();
        QApplication::processEvents();
    }
    QCustomPlot* canvas() const { return plot->canvas(); }
    QRect box() const { return canvas()->axisRect()->rect(); }
    QPointF data_at(QPointF pixel) const
    {
        return {canvas()->xAxis->pixelToCoord(pixel.x()), canvas()->yAxis->pixelToCoord(pixel.y())};
    }
    QPointF pixel_of(double x, double y) const
    {
        return {canvas()->xAxis->coordToPixel(x), canvas()->yAxis->coordToPixel(y)};
    }
    void wheel(QPointF at, int angle)
    {
        QWheelEvent event(at, canvas()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &event);
        QApplication::processEvents();
    }
    void move_to(QPointF at)
    {
        QMouseEvent move(QEvent::MouseMove, at, canvas()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &move);
    }
    void drag(QPointF from, QPointF to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, from, canvas()->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(canvas(), &press);
        QMouseEvent move(QEvent::MouseMove, to, canvas()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, canvas()->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(canvas(), &release);
        QApplication::processEvents();
    }
};

double width_of(const PlotView& v) { return v.x_upper - v.x_lower; }
double height_of(const PlotView& v) { return v.y_upper - v.y_lower; }

// A data point and the pixel it was under agree to a thousandth of a pixel.
void expect_under(const ToolsFixture& f, QPointF data, QPointF pixel)
{
    const QPointF now = f.pixel_of(data.x(), data.y());
    EXPECT_NEAR(now.x(), pixel.x(), 1e-3);
    EXPECT_NEAR(now.y(), pixel.y(), 1e-3);
}

TEST(PlotTools, WheelZoomsAboutTheCursorAndBackReturns)
{
    ToolsFixture f;
    const PlotView home = f.plot->current_view();
    const QPointF at = f.box().topLeft() + QPointF(f.box().width() / 3.0, f.box().height() / 4.0);
    const QPointF under = f.data_at(at);

    f.wheel(at, 120);  // one step towards the screen: closer
    const PlotView zoomed = f.plot->current_view();
    EXPECT_NEAR(width_of(zoomed), 0.85 * width_of(home), 1e-9 * width_of(home));
    EXPECT_NEAR(height_of(zoomed), 0.85 * height_of(home), 1e-9 * height_of(home));
    expect_under(f, under, at);
    EXPECT_EQ(f.plot->history_size(), 2u);
    EXPECT_TRUE(f.toolbar->back_action()->isEnabled());

    f.wheel(at, -240);  // two steps back: farther than home, the point still under the cursor
    EXPECT_GT(width_of(f.plot->current_view()), width_of(home));
    expect_under(f, under, at);

    f.toolbar->back_action()->trigger();
    EXPECT_EQ(f.plot->current_view(), home);
    EXPECT_FALSE(f.toolbar->back_action()->isEnabled());
}

TEST(PlotTools, AWheelBurstIsOneHistoryEntry)
{
    ToolsFixture f;
    const PlotView home = f.plot->current_view();
    const QPointF at = f.box().center();
    for (int step = 0; step < 3; ++step) f.wheel(at, 120);
    EXPECT_NEAR(width_of(f.plot->current_view()), std::pow(0.85, 3) * width_of(home), 1e-9 * width_of(home));
    EXPECT_EQ(f.plot->history_size(), 2u);
    f.plot->back();
    EXPECT_EQ(f.plot->current_view(), home);
}

TEST(PlotTools, LeftDragPansByTheDraggedDistanceUnlessZoomIsOn)
{
    enum class Mode { None, Pan };
    for (Mode mode : {Mode::None, Mode::Pan}) {
        ToolsFixture f;
        if (mode == Mode::Pan) f.toolbar->pan_action()->trigger();
        const PlotView home = f.plot->current_view();
        const QPointF from = f.box().center();
        const QPointF to = from + QPointF(50, -30);
        const QPointF grabbed = f.data_at(from);
        f.drag(from, to);
        // The grabbed data point followed the cursor; the ranges kept their size.
        expect_under(f, grabbed, to);
        const PlotView panned = f.plot->current_view();
        EXPECT_NEAR(width_of(panned), width_of(home), 1e-9 * width_of(home));
        EXPECT_LT(panned.x_lower, home.x_lower);
        EXPECT_LT(panned.y_lower, home.y_lower);
        EXPECT_EQ(f.plot->history_size(), 2u);
    }

    ToolsFixture f;
    f.toolbar->zoom_action()->trigger();
    const PlotView home = f.plot->current_view();
    f.drag(f.box().center() - QPoint(60, 40), f.box().center() + QPoint(60, 40));
    EXPECT_LT(width_of(f.plot->current_view()), 0.5 * width_of(home));  // a rectangle, not a pan
    f.toolbar->zoom_action()->trigger();                                // off again: dragging pans
    const QPointF grabbed = f.data_at(f.box().center());
    f.drag(f.box().center(), f.box().center() + QPoint(-40, 0));
    expect_under(f, grabbed, f.box().center() + QPoint(-40, 0));
}

TEST(PlotTools, HomeShowsTheFittedViewAsAHistoryEntryOfItsOwn)
{
    const std::vector<std::pair<const char*, std::function<void(ToolsFixture&)>>> triggers = {
        {"toolbar", [](ToolsFixture& f) { f.toolbar->home_action()->trigger(); }},
        {"key",
         [](ToolsFixture& f) {
             f.canvas()->setFocus();
             QTest::keyClick(f.canvas(), Qt::Key_Home);
         }},
        {"double click", [](ToolsFixture& f) { QTest::mouseDClick(f.canvas(), Qt::LeftButton, {}, f.box().center()); }},
        {"context menu", [](ToolsFixture& f) { f.plot->context_menu()->actions().front()->trigger(); }},
    };
    for (const auto& [name, trigger] : triggers) {
        SCOPED_TRACE(name);
        ToolsFixture f;
        const PlotView home = f.plot->current_view();
        f.wheel(f.box().center() + QPoint(30, 20), 240);
        const PlotView zoomed = f.plot->current_view();
        ASSERT_NE(zoomed, home);

        trigger(f);
        QApplication::processEvents();
        EXPECT_EQ(f.plot->current_view(), home);
        EXPECT_EQ(f.plot->history_size(), 3u);  // home, zoomed, home
        EXPECT_FALSE(f.toolbar->forward_action()->isEnabled());

        f.toolbar->back();
        EXPECT_EQ(f.plot->current_view(), zoomed);
        f.toolbar->forward();
        EXPECT_EQ(f.plot->current_view(), home);
        // Home on the fitted view adds nothing.
        f.plot->home();
        EXPECT_EQ(f.plot->history_size(), 3u);
    }
}

// A field of points coloured by a quantity, as a flow-field figure draws it.
Scatter field_points(bool with_values)
{
    Scatter s;
    s.x = {2.0, 2.05, 8.0};
    s.y = {1.0, 1.0, 4.0};
    if (with_values) {
        s.values = {1.5, 2.345, 3.0};
        s.value_name = "Mach number";
    }
    return s;
}

TEST(PlotTools, ReadOutGivesCoordinatesAndTheNearestPointsValue)
{
    ToolsFixture f([](Axes& ax) { ax.scatter(field_points(true)); });
    const QRegularExpression format(QStringLiteral(R"(^x (-?\d+\.\d+) mm  y (-?\d+\.\d+) mm(  Mach number (\S+))?$)"));

    // 1.5 px right of and below the second point, about 4 px from the first: the second one.
    const QPointF near_second = f.pixel_of(2.05, 1.0) + QPointF(1.0, 1.0);
    ASSERT_GT(std::hypot(near_second.x() - f.pixel_of(2.0, 1.0).x(), 1.0), 3.0);
    f.move_to(near_second);
    const auto match = format.match(f.plot->readout());
    ASSERT_TRUE(match.hasMatch()) << f.plot->readout().toStdString();
    EXPECT_EQ(match.captured(4), "2.345");
    // The coordinates of the cursor, to what a pixel resolves here (~0.02 mm).
    EXPECT_NEAR(match.captured(1).toDouble(), f.data_at(near_second).x(), 0.05);
    EXPECT_NEAR(match.captured(2).toDouble(), f.data_at(near_second).y(), 0.05);
    EXPECT_EQ(f.plot->readout_label()->text(), f.plot->readout());

    // Far from every point: the coordinates only.
    f.move_to(f.pixel_of(5.0, 2.0));
    ASSERT_TRUE(format.match(f.plot->readout()).hasMatch()) << f.plot->readout().toStdString();
    EXPECT_FALSE(f.plot->readout().contains("Mach"));

    // Off the axes box, and off the canvas: nothing.
    f.move_to(QPointF(f.box().left() - 10, f.box().center().y()));
    EXPECT_TRUE(f.plot->readout().isEmpty());
    f.move_to(f.pixel_of(8.0, 4.0));
    EXPECT_TRUE(f.plot->readout().endsWith("Mach number 3")) << f.plot->readout().toStdString();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.canvas(), &leave);
    EXPECT_TRUE(f.plot->readout().isEmpty());
    EXPECT_TRUE(f.plot->readout_label()->text().isEmpty());

    // A point panned out of the axes box is not shown, so it has no value to read.
    f.drag(f.box().center(), f.box().center() + QPointF(f.box().right() - f.pixel_of(8.0, 4.0).x() + 2.0, 0.0));
    ASSERT_GT(f.pixel_of(8.0, 4.0).x(), f.box().left() + f.box().width());  // just past the right edge
    ASSERT_LT(f.pixel_of(8.0, 4.0).x(), f.box().right() + 4.0);
    const QPointF inside_edge(f.box().right() - 2.0, f.pixel_of(8.0, 4.0).y());
    f.move_to(inside_edge);
    EXPECT_FALSE(f.plot->readout().isEmpty());
    EXPECT_FALSE(f.plot->readout().contains("Mach")) << f.plot->readout().toStdString();
}

TEST(PlotTools, ReadOutHasNoValueForAScatterWithoutValues)
{
    ToolsFixture f([](Axes& ax) { ax.scatter(field_points(false)); });
    f.move_to(f.pixel_of(2.05, 1.0));
    EXPECT_TRUE(f.plot->readout().startsWith("x ")) << f.plot->readout().toStdString();
    EXPECT_FALSE(f.plot->readout().contains("value")) << f.plot->readout().toStdString();
    EXPECT_EQ(f.plot->readout().count("mm"), 2);
}

// The indexed search against every point measured in pixels, over a dense random field.
TEST(PlotTools, ReadOutFindsTheSameNearestPointAsAFullSearch)
{
    QRandomGenerator random(7);
    Scatter s;
    for (int i = 0; i < 5000; ++i) {
        s.x.push_back(10.0 * random.generateDouble());
        s.y.push_back(5.0 * random.generateDouble());
        s.values.push_back(i);  // integers below 10⁴ print exactly with four digits
    }
    s.value_name = "index";
    ToolsFixture f([&s](Axes& ax) { ax.scatter(s); });
    int with_value = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const QPointF at(f.box().left() + 1 + random.bounded(f.box().width() - 2),
                         f.box().top() + 1 + random.bounded(f.box().height() - 2));
        double best = 6.0 * 6.0;
        int nearest = -1;
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            const QPointF p = f.pixel_of(s.x[i], s.y[i]);
            const double d2 = std::pow(p.x() - at.x(), 2) + std::pow(p.y() - at.y(), 2);
            if (d2 < best) {
                best = d2;
                nearest = static_cast<int>(i);
            }
        }
        const QString text = f.plot->readout_at(at);
        if (nearest < 0) {
            EXPECT_FALSE(text.contains("index")) << text.toStdString();
        } else {
            ++with_value;
            EXPECT_TRUE(text.endsWith(QStringLiteral("  index %1").arg(nearest))) << text.toStdString();
        }
    }
    EXPECT_GT(with_value, 50);  // the field is dense enough to test the search
}

std::string read_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

TEST(PlotTools, SavesWhatTheCanvasShowsAsPngSvgAndPdf)
{
    ToolsFixture f;
    f.plot->set_title_note("out of date");
    f.plot->ax()->set_title("Nozzle");
    f.plot->draw();
    const QTemporaryDir dir;
    const QSize canvas = f.canvas()->size();

    const QString png = dir.filePath("figure.png");
    f.plot->save_figure(png.toStdString());
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), 2 * canvas);  // fit for a report
    EXPECT_EQ(read_bytes(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // The saved picture follows the view: after zooming it is another one.
    f.wheel(f.box().center(), 360);
    const QString zoomed_png = dir.filePath("zoomed.PNG");
    f.plot->save_figure(zoomed_png.toStdString());
    EXPECT_NE(QImage(zoomed_png), image);

    const QString svg = dir.filePath("figure.svg");
    f.plot->save_figure(svg.toStdString());
    const std::string svg_text = read_bytes(svg);
    EXPECT_EQ(svg_text.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg_text.find("<svg"), std::string::npos);
    EXPECT_NE(svg_text.find("</svg>"), std::string::npos);
    EXPECT_NE(svg_text.find("Nozzle (out of date)"), std::string::npos);  // the title as shown

    const QString pdf = dir.filePath("figure.pdf");
    f.plot->save_figure(pdf.toStdString());
    const std::string pdf_bytes = read_bytes(pdf);
    EXPECT_EQ(pdf_bytes.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf_bytes.find("%%EOF", pdf_bytes.size() - 16), std::string::npos);
    EXPECT_GT(pdf_bytes.size(), 1000u);
    // One page the canvas's size: a pixel is 1/100 inch, 0.72 pt.
    const QRegularExpression media_box(QStringLiteral(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])"));
    const auto box = media_box.match(QString::fromLatin1(pdf_bytes.data(), static_cast<qsizetype>(pdf_bytes.size())));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toDouble(), 0.72 * canvas.width(), 1.0);
    EXPECT_NEAR(box.captured(2).toDouble(), 0.72 * canvas.height(), 1.0);
}

TEST(PlotTools, AFailedSaveLeavesNothingAndSaysSo)
{
    ToolsFixture f;
    const QTemporaryDir dir;
    QDir(dir.path()).mkdir("taken.png");  // a folder where the file would go
    const std::vector<QString> paths = {dir.filePath("missing/figure.png"), dir.filePath("taken.png"),
                                        dir.filePath("figure.txt")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        BoxCloser boxes;
        EXPECT_FALSE(f.plot->save_figure_reporting(path));
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(boxes.seen[0].text.contains(path)) << boxes.seen[0].text.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"taken.png"});
        EXPECT_TRUE(QFileInfo(dir.filePath("taken.png")).isDir());
    }
}

TEST(PlotTools, SaveDialogAddsTheSuffixOfTheChosenType)
{
    struct Case {
        const char* typed;
        int filter;  // PNG, SVG, PDF
        const char* written;
        const char* magic;
    };
    const std::vector<Case> cases = {{"plot", 1, "plot.svg", "<?xml"},
                                     {"plot", 2, "plot.pdf", "%PDF-"},
                                     {"plot", 0, "plot.png", "\x89PNG"},
                                     {"plot.pdf", 0, "plot.pdf", "%PDF-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ToolsFixture f;
        const QTemporaryDir dir;
        BoxCloser boxes;
        QTimer answer;
        answer.setInterval(10);
        int ticks = 0;
        QFileDialog* answered = nullptr;
        QFileDialog* typed_in = nullptr;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QFileDialog* dialog = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) dialog = d;
            // A dialog that never shows, or stays open after its answer, must not hang the
            // run: after 10 s it is closed and the case fails.
            if (++ticks > 1000) {
                answer.stop();
                ADD_FAILURE() << (dialog ? "the file dialog stayed open" : "no file dialog appeared");
                if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
                return;
            }
            if (!dialog || dialog == answered) return;
            if (typed_in != dialog) {
                typed_in = dialog;
                // The type is chosen as a user does, with the keyboard in its list.
                auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
                ASSERT_NE(types, nullptr);
                for (int step = 0; step < c.filter; ++step) QTest::keyClick(types, Qt::Key_Down);
                EXPECT_EQ(dialog->selectedNameFilter().toStdString(), dialog->nameFilters().at(c.filter).toStdString());
                dialog->setDirectory(dir.path());
            }
            // The name is typed into the name field, as a user does (selectFile leaves the
            // field alone while it has the focus, which the dialog gives it when it is
            // activated), again until the dialog holds it with the chosen type's suffix.
            if (dialog->selectedFiles() != QStringList{dir.filePath(c.written)}) {
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                name->setText(c.typed);
                return;
            }
            answered = dialog;
            // Closed as accepted with the name typed. (Its own Save button first checks the name
            // against its file list, which a thread fills; on a loaded machine that check can
            // outlast the test.)
            QMetaObject::invokeMethod(dialog, "done", Q_ARG(int, QDialog::Accepted));
        });
        answer.start();
        f.toolbar->save_action()->trigger();
        answer.stop();
        EXPECT_TRUE(boxes.seen.empty());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{c.written});
        EXPECT_EQ(read_bytes(dir.filePath(c.written)).rfind(c.magic, 0), 0u);
    }
}

TEST(PlotTools, ContextMenuSavesAndCopiesTheFigure)
{
    ToolsFixture f([](Axes& ax) {
        ax.set_title("Flow field");
        ax.scatter(field_points(true));
    });
    f.move_to(f.pixel_of(2.05, 1.0));
    const QPoint at = f.box().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, f.canvas()->mapToGlobal(at));
    QApplication::sendEvent(f.canvas(), &request);
    QMenu* menu = f.plot->context_menu();
    ASSERT_TRUE(menu->isVisible());
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, QStringList({"Home", "Save figure…", "Copy to clipboard"}));

    const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        // The menu is a window of its own; it is painted onto the window's picture where it opened.
        QImage shot = f.window.grab().toImage();
        QPainter painter(&shot);
        painter.drawPixmap(f.window.mapFromGlobal(menu->pos()), menu->grab());
        painter.end();
        shot.save(QDir(dir).filePath("plot_tools.png"));
    }

    QApplication::clipboard()->clear();
    menu->actions().back()->trigger();
    menu->hide();
    EXPECT_EQ(QApplication::clipboard()->image().size(), 2 * f.canvas()->size());
}

}  // namespace
}  // namespace vantorel::test
