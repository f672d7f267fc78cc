// Input fields, the widget factory, and the plot widget with its navigation toolbar.

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <qcustomplot.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "ui/plot_widget.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "ui_support.h"

namespace vantorel::test {
namespace {

// A single field goes through all the cases, so each setValue must fully replace the text before
// it. The text keeps six significant digits: 123456789 becomes 1.23457e+08, while 101325 has
// exactly six and stays plain. Small numbers switch to an exponent too, as 0.00001 does.
TEST(CleanDoubleSpinBox, ShowsGeneralNotation)
{
    const std::vector<std::pair<double, const char*>> cases = {{20600000.0, "2.06e+07"},
                                                               {101325.0, "101325"},
                                                               {461.52, "461.52"},
                                                               {0.00001, "1e-05"},
                                                               {1.2, "1.2"},
                                                               {30.0, "30"},
                                                               {-0.5, "-0.5"},
                                                               {123456789.0, "1.23457e+08"}};
    CleanDoubleSpinBox field;
    for (const auto& [value, text] : cases) {
        field.setValue(value);
        EXPECT_EQ(field.text(), text) << value;
    }
}

// A comma counts as the decimal point, so "1,5" gives 1.5. The value is read without Enter or a
// change of focus, so the typed keys alone must set it; half-typed texts such as "2.5e" must
// therefore be let through on the way to "2.5e3".
TEST(CleanDoubleSpinBox, TypedTextWithCommaOrExponent)
{
    const std::vector<std::pair<const char*, double>> cases = {
        {"1,5", 1.5}, {"2.5e3", 2500.0}, {"-3,25", -3.25}, {"1e-05", 0.00001}};
    CleanDoubleSpinBox field;
    for (const auto& [typed, value] : cases) {
        type_into(&field, typed);
        EXPECT_DOUBLE_EQ(field.value(), value) << typed;
    }
}

TEST(CleanSpinBoxes, WheelIsPassedOnAndLeavesTheValue)
{
    const auto turn_wheel = [](QAbstractSpinBox& field) {
        field.setFocus();
        // An angle delta of 120 is one notch of an ordinary wheel, turned away from the user.
        QWheelEvent wheel(QPointF(5, 5), field.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&field, &wheel);
        // An ignored event is one the field left for its parent; an accepted one ends at the
        // field.
        return wheel.isAccepted();
    };
    // A plain field of the toolkit takes the wheel and steps its value.
    QDoubleSpinBox plain;
    plain.setValue(5.0);
    plain.show();
    EXPECT_TRUE(turn_wheel(plain));
    // One notch adds the default step of 1.0 to 5.0. This is the control case: without it, the
    // unchanged values below could also mean that the made-up event has no effect on any field.
    EXPECT_EQ(plain.value(), 6.0);

    // Ours ignore it, focused or not, so that it reaches the scroll area around them.
    CleanDoubleSpinBox real(5.0);
    CleanSpinBox integer;
    integer.setValue(7);
    real.show();
    integer.show();
    EXPECT_FALSE(turn_wheel(real));
    EXPECT_FALSE(turn_wheel(integer));
    EXPECT_EQ(real.value(), 5.0);
    EXPECT_EQ(integer.value(), 7);
}

TEST(MakeWidget, KindFollowsTheValueAndCreationWritesNothing)
{
    // The fields made below write to the global store, so the fresh one has to exist before the
    // first of them and last until the end of the test.
    ScopedFreshParameters store;
    struct Case {
        std::string key;
        Value value;
        const char* class_name;
    };
    // The type of the value doesn't settle the kind alone: show_temp holds the integer 0 and
    // plot_contour the real 1.0, yet both get a check box, while the integers of n_lines and
    // rad_throat get a spin box.
    const std::vector<Case> cases = {
        {"include_summerfield_criterion", true, "QCheckBox"},
        {"show_temp", 0, "QCheckBox"},
        {"plot_contour", 1.0, "QCheckBox"},
        {"n_lines", 40, "QSpinBox"},
        {"CC_P", 20600000.0, "QDoubleSpinBox"},
        {"rad_throat", 100, "QSpinBox"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> widget(make_widget(c.key, c.value));
        EXPECT_EQ(widget->metaObject()->className(), std::string(c.class_name)) << c.key;
        // Checked after each creation: filling a new field with its starting value must not count
        // as a user's change and leave an entry in the store.
        EXPECT_TRUE(parameters().list_set_values().empty()) << c.key;
    }
    std::unique_ptr<QWidget> real(make_widget("CC_P", 20600000.0));
    auto* field = dynamic_cast<QDoubleSpinBox*>(real.get());
    EXPECT_EQ(field->decimals(), 6);
    EXPECT_EQ(field->width(), INPUT_WIDTH);
    // Typing replaces the starting 20600000 and reaches the store key by key, with no Enter; the
    // last key leaves the real 5000000.0.
    type_into(field, "5e6");
    EXPECT_EQ(parameters().get("CC_P"), Value(5000000.0));
    std::unique_ptr<QWidget> integer(make_widget("n_lines", 40));
    // The up key steps 40 to 41, and the store receives an integer, not a real.
    QTest::keyClick(integer.get(), Qt::Key_Up);
    EXPECT_EQ(parameters().get("n_lines"), Value(41));
    std::unique_ptr<QWidget> box(make_widget("show_points", true));
    dynamic_cast<QCheckBox*>(box.get())->click();
    EXPECT_EQ(parameters().get("show_points"), Value(false));
}

TEST(MakeInfoLabel, HintIconOnlyWithAHint)
{
    std::unique_ptr<QWidget> with(make_info_label("Throat Radius [mm]", "a hint"));
    const auto labels = with->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "Throat Radius [mm]");
    // The circled i, or a plain i in a drawn circle where no font has that character.
    EXPECT_TRUE(labels[1]->text() == "ⓘ" || labels[1]->text() == "i") << labels[1]->text().toStdString();
    EXPECT_EQ(labels[1]->toolTip(), "a hint");
    EXPECT_EQ(labels[1]->cursor().shape(), Qt::PointingHandCursor);
    // With an empty hint the icon label isn't created at all, so the text label is the only child.
    std::unique_ptr<QWidget> without(make_info_label("Plot contour", ""));
    EXPECT_EQ(without->findChildren<QLabel*>().size(), 1);
}

// The largest difference of one colour channel between two pictures of the same size.
int largest_channel_difference(const QImage& a, const QImage& b)
{
    // Both pictures are brought to one pixel format first. The loops run over the size of the
    // first picture, so the second must be at least as large. Channel differences of 1, 0, 3 and 0
    // in a pixel count as 3, not as their sum.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

TEST(GroupBox, LooksLikeAQGroupBoxAndDrawsItsPictureAgainOnlyWhenItsLookChanges)
{
    // The style sheet belongs to the whole application and would leak into later tests. The
    // destructor also runs when the test ends early, and being declared before the box, it runs
    // after the box is gone.
    struct StyleSheetReset {
        ~StyleSheetReset() { qApp->setStyleSheet(QString()); }
    } reset;
    GroupBox kept(QStringLiteral("Optimization setup"));
    kept.resize(320, 200);
    kept.show();
    // Each look: what changes it, then the picture must equal a plain group box's with that
    // look. Blending the kept picture may round a channel differently by one.
    const std::vector<std::pair<const char*, std::function<void()>>> looks{
        {"light theme", [] { apply_style_sheet(false); }},
        {"new title", [&] { kept.setTitle(QStringLiteral("Optimization results")); }},
        {"new size", [&] { kept.resize(360, 240); }},
        {"dark theme", [] { apply_style_sheet(true); }},
        {"disabled", [&] { kept.setEnabled(false); }},
    };
    // Showing the box may already have drawn pictures, so the count is compared with this starting
    // number, not with zero.
    int drawn = kept.pictures_drawn();
    for (const auto& [name, change] : looks) {
        // Changes add up: the dark theme is tried on the box with the new title and the size 360
        // by 240, and the disabled look on top of that. The plain box copies title, size and
        // enabled state to match.
        change();
        QGroupBox plain(kept.title());
        plain.resize(kept.size());
        plain.setEnabled(kept.isEnabled());
        plain.show();
        const QImage expected = plain.grab().toImage();
        EXPECT_LE(largest_channel_difference(kept.grab().toImage(), expected), 1) << name;
        // Exactly one new picture per look: none would mean a stale picture, two a wasted drawing.
        EXPECT_EQ(kept.pictures_drawn(), drawn + 1) << name;
        drawn = kept.pictures_drawn();
        // A child changing in front of the box has it painted there again, from the picture.
        for (int i = 0; i < 3; ++i) kept.repaint(QRect(20, 60, 80, 30));
        EXPECT_EQ(kept.pictures_drawn(), drawn) << name;
        EXPECT_LE(largest_channel_difference(kept.grab().toImage(), expected), 1) << name;
    }
}

// A window with one plot widget and its toolbar, as the contour tab has them.
struct PlotFixture {
    // The order of the members matters, since the toolbar's constructor takes both the plot and
    // the window. The layout later makes the window the parent of both widgets, so the window
    // deletes them and the fixture must not.
    QWidget window;
    PlotWidget* plot = new PlotWidget;
    CustomToolbar* toolbar = new CustomToolbar(plot, &window);
    PlotFixture()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(toolbar);
        layout->addWidget(plot);
        window.resize(640, 520);
        window.show();
        Line line;
        line.x = {0, 10};
        line.y = {0, 5};
        plot->ax()->plot(line);
        plot->draw();
    }
    void drag(QPoint from, QPoint to)
    {
        QWidget* canvas = plot->canvas();
        QMouseEvent press(QEvent::MouseButtonPress, from, canvas->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(canvas, &press);
        // A move is caused by no button, but the left one is still listed as held; that is what
        // makes it a drag.
        QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, canvas->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(canvas, &release);
        // Lets queued work triggered by the drag run before the caller reads the view.
        QApplication::processEvents();
    }
};

TEST(CustomToolbar, ToolsInOrder)
{
    PlotFixture f;
    QStringList texts;
    for (QAction* a : f.toolbar->actions()) texts << a->text();
    // Comparing the whole list also catches an additional action, even a separator, which would
    // show up as an empty text.
    EXPECT_EQ(texts, QStringList({"Home", "Back", "Forward", "Pan", "Zoom", "Save figure…"}));
}

TEST(CustomToolbar, ZoomAndPanBuildAViewHistory)
{
    PlotFixture f;
    const auto home = f.toolbar->current_view();
    EXPECT_FALSE(f.toolbar->back_action()->isEnabled());

    f.toolbar->zoom_action()->trigger();
    const QRect box = f.plot->canvas()->axisRect()->rect();
    // Spans a rectangle of 120 by 80 pixels around the centre of the axes, so the new range must
    // be narrower than the home view.
    f.drag(box.center() - QPoint(60, 40), box.center() + QPoint(60, 40));
    const auto zoomed = f.toolbar->current_view();
    EXPECT_LT(zoomed.x_upper - zoomed.x_lower, home.x_upper - home.x_lower);
    EXPECT_TRUE(f.toolbar->back_action()->isEnabled());

    f.toolbar->pan_action()->trigger();
    // The two tools exclude each other; with zoom still on, the next drag would not be a plain
    // pan.
    EXPECT_FALSE(f.toolbar->zoom_action()->isChecked());
    f.drag(box.center(), box.center() + QPoint(50, 0));
    const auto panned = f.toolbar->current_view();
    // Dragging 50 pixels to the right pulls the content along, so smaller x values come into view
    // at the left edge.
    EXPECT_LT(panned.x_lower, zoomed.x_lower);
    // Home, zoomed and panned: the starting view is an entry too, which lets two steps back reach
    // it.
    EXPECT_EQ(f.toolbar->history_size(), 3u);

    // Stepping back only moves the position within the history. The later views stay, so two steps
    // forward end at the panned view again.
    f.toolbar->back();
    EXPECT_EQ(f.toolbar->current_view(), zoomed);
    f.toolbar->back();
    EXPECT_EQ(f.toolbar->current_view(), home);
    EXPECT_FALSE(f.toolbar->back_action()->isEnabled());
    f.toolbar->forward();
    f.toolbar->forward();
    EXPECT_EQ(f.toolbar->current_view(), panned);
    EXPECT_FALSE(f.toolbar->forward_action()->isEnabled());

    // New content starts a new history.
    f.plot->draw();
    EXPECT_EQ(f.toolbar->history_size(), 0u);
}

TEST(PlotWidget, ClearLeavesEmptyAxesAndQueuedChangesAreRendered)
{
    PlotFixture f;
    EXPECT_EQ(f.plot->canvas()->plottableCount(), 1);
    f.plot->ax()->set_title("title");
    // As a worker thread would: rendered on a later turn, at most one render per 100 ms.
    f.plot->ax()->draw_idle();
    // draw_idle only queues the render, so the shown content is still the old one until the event
    // loop runs; the next line runs it while waiting for the title.
    EXPECT_TRUE(f.plot->shown().title.empty());
    QTRY_VERIFY(f.plot->shown().title == "title");

    // Unlike draw_idle, clear takes effect at once: the checks below run without a turn of the
    // event loop.
    f.plot->clear();
    EXPECT_TRUE(f.plot->shown().lines.empty());
    EXPECT_TRUE(f.plot->shown().title.empty());
    EXPECT_EQ(f.plot->canvas()->plottableCount(), 0);
    // The axis returns to 0 to 1 instead of keeping a range fitted to the removed line, whose x
    // ran from 0 to 10.
    EXPECT_EQ(f.plot->canvas()->xAxis->range(), QCPRange(0.0, 1.0));
}

}  // namespace
}  // namespace vantorel::test
