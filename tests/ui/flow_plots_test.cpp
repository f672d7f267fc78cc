// The "Wall and exit plane" tab of the contour page: after a contour run its four plots show the
// run's wall and exit-plane flow, they say why where a result has none, and they are marked out
// of date with the contour. With VANTOREL_SCREENSHOT_DIR set the tab after each run is also
// saved there (flow_plots.png after a default run).

#include <QDir>
#include <QTabWidget>
#include <qcustomplot.h>

#include <algorithm>
#include <functional>

#include "ui/plot_widget.h"
#include "ui_support.h"

namespace vantorel::test {
namespace {

class FlowPlotTest : public WindowTest {
protected:
    void SetUp() override { set_resolution(20); }
    const std::array<PlotWidget*, 4>& plots() { return contour().flow_plots(); }
    // With VANTOREL_SCREENSHOT_DIR set: the window at 1500 x 900 with the tab shown, as `name`.png.
    void save_tab(const QString& name)
    {
        const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w->resize(1500, 900);
        w->show();
        contour().plot_tabs()->setCurrentIndex(1);
        QApplication::processEvents();
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(name + ".png")));
    }
    bool all_noted(const QString& note)
    {
        return std::all_of(plots().begin(), plots().end(), [&](PlotWidget* p) { return p->title_note() == note; });
    }
};

TEST_F(FlowPlotTest, TheSecondPlotTabShowsTheWallAndExitPlaneOfTheRun)
{
    QTabWidget* tabs = contour().plot_tabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Contour");
    EXPECT_EQ(tabs->tabText(1), "Wall and exit plane");
    for (PlotWidget* p : plots()) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(tabs->widget(1)->isAncestorOf(p));
        EXPECT_TRUE(p->shown().lines.empty());  // nothing run yet: a hint, no curves
        EXPECT_EQ(p->shown().texts.size(), 1u);
    }

    contour().run_contour();  // the ideal contour of the defaults
    ASSERT_TRUE(contour().result().has_value());
    const Record& run = std::get<Record>(*contour().result());
    const char* titles[] = {"Wall Mach number", "Wall static pressure", "Exit-plane Mach number",
                            "Exit-plane flow angle"};
    for (std::size_t i = 0; i < plots().size(); ++i) {
        const AxesSnapshot& shown = plots()[i]->shown();
        SCOPED_TRACE(shown.title);
        EXPECT_EQ(shown.title.rfind(titles[i], 0), 0u);  // the exit plane's say where it lies
        if (i >= 2) {
            EXPECT_NE(shown.title.find(" at x\u00A0=\u00A0"), std::string::npos);
        }
        EXPECT_FALSE(shown.xlabel.empty());
        EXPECT_NE(shown.ylabel.find('['), std::string::npos);  // with its unit
        ASSERT_EQ(shown.lines.size(), 1u);
        EXPECT_GE(shown.lines[0].x.size(), 3u);
        EXPECT_EQ(shown.texts.size(), i == 1 ? 1u : 0u);  // the pressure at the lip
        // The tab is not shown: its canvases are drawn when it is, not by the run.
        EXPECT_TRUE(plots()[i]->canvas_behind());
        EXPECT_EQ(plots()[i]->canvas()->plottableCount(), 0);
    }
    EXPECT_EQ(plots()[0]->shown().lines[0].y, run.sequence("Ma_contour"));
    EXPECT_EQ(plots()[2]->shown().lines[0].x.back(), run.sequence("contour_y").back());
    EXPECT_FALSE(contour().plot().canvas_behind());  // the contour's tab is shown

    w->show();
    tabs->setCurrentIndex(1);
    for (PlotWidget* p : plots()) {
        EXPECT_FALSE(p->canvas_behind());
        EXPECT_GT(p->canvas()->plottableCount(), 0);
    }

    save_tab("flow_plots");
}

// Out of date with the contour: an edit marks all five plots, its undo clears the marks; a failed
// run keeps the last good plots, marked; a new run of the inputs clears them.
TEST_F(FlowPlotTest, MarkedOutOfDateWithTheContour)
{
    EXPECT_TRUE(all_noted(""));
    contour().run_contour();
    EXPECT_TRUE(all_noted(""));

    const struct {
        const char* what;
        std::function<void()> change, undo;
    } changes[] = {
        {"typed exit Mach number", [&] { type_into(number_field("Mach_exit"), "4.5"); },
         [&] { type_into(number_field("Mach_exit"), "4.75"); }},
        {"method", [&] { choose_method("TIC"); }, [&] { choose_method("Ideal Nozzle"); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(contour().plot().title_note(), "out of date");
        EXPECT_TRUE(all_noted("out of date"));
        c.undo();
        EXPECT_TRUE(contour().plot().title_note().isEmpty());
        EXPECT_TRUE(all_noted(""));
    }

    std::vector<AxesSnapshot> before;
    for (PlotWidget* p : plots()) before.push_back(p->shown());
    number_field("gamma")->setValue(-1.0);
    {
        BoxCloser closer;
        contour().run_contour();
        EXPECT_EQ(closer.seen.size(), 1u);
    }
    EXPECT_TRUE(all_noted("out of date"));
    for (std::size_t i = 0; i < plots().size(); ++i) {
        EXPECT_EQ(plots()[i]->shown().title, before[i].title);
        ASSERT_EQ(plots()[i]->shown().lines.size(), before[i].lines.size());
        EXPECT_EQ(plots()[i]->shown().lines[0].y, before[i].lines[0].y);
    }
    number_field("gamma")->setValue(1.3);
    contour().run_contour();
    EXPECT_TRUE(all_noted(""));
    // The wall pressure follows the new gas.
    EXPECT_NE(plots()[1]->shown().lines[0].y, before[1].lines[0].y);
}

// The TIC draws its kept wall beside the rest of the ideal wall; the parabola without its flow
// field says how to get one, and with it shows its flow.
TEST_F(FlowPlotTest, EachMethodShowsWhatItHas)
{
    choose_method("TIC");
    contour().run_contour();
    EXPECT_EQ(plots()[0]->shown().lines.size(), 2u);
    EXPECT_EQ(plots()[1]->shown().lines.size(), 2u);
    EXPECT_EQ(plots()[2]->shown().lines.size(), 1u);
    save_tab("flow_plots_tic");

    choose_method("TOP");
    contour().run_contour();
    for (PlotWidget* p : plots()) {
        EXPECT_TRUE(p->shown().lines.empty());
        ASSERT_EQ(p->shown().texts.size(), 1u);
        EXPECT_NE(p->shown().texts[0].text.find("flow field"), std::string::npos) << p->shown().texts[0].text;
    }
    save_tab("flow_plots_top");

    contour().flowfield_box()->click();
    contour().run_contour();
    for (PlotWidget* p : plots()) EXPECT_EQ(p->shown().lines.size(), 1u) << p->shown().title;
    save_tab("flow_plots_top_flow");
}

}  // namespace
}  // namespace vantorel::test
