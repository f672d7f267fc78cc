// The "Trade study" tab: a small real study from Start to landscape, table and file; Cancel;
// the refusals of axes that cannot be studied. With VANTOREL_SCREENSHOT_DIR set the tab after
// the run is also saved as trade_study.png, for a person to look at.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/format.h"
#include "io/atomic_file.h"
#include "sweep/landscape_figure.h"
#include "ui/input_errors.h"
#include "ui/plot_widget.h"
#include "ui/trade_study_room.h"
#include "ui_support.h"

namespace vantorel {
namespace {

class TradeStudyTab : public test::WindowTest {
protected:
    void SetUp() override
    {
        parameters().set("n_lines", 12);  // a coarse net keeps each design fast
        ASSERT_NE(room_, nullptr);
        auto* pages = w->findChild<QTabWidget*>(QStringLiteral("mainPages"));
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->tabText(pages->indexOf(room_)), "Trade study");
    }
    // Axis `axis` over `key` from `from` to `to` in `count` values; key "" leaves the axis out.
    void set_axis(int axis, const char* key, const QString& from, const QString& to, int count)
    {
        const TradeStudyRoom::AxisFields& f = room_->axis_fields(axis);
        const int index = f.key->findData(QString::fromLatin1(key));
        ASSERT_GE(index, 0) << key;
        f.key->setCurrentIndex(index);
        f.from->setText(from);
        f.to->setText(to);
        f.count->setValue(count);
    }
    void run_to_end(int timeout_ms = 120000)
    {
        room_->start_button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(room_->start_button()->isEnabled(), timeout_ms);
    }
    int table_rows() const { return room_->table_view()->model()->rowCount(); }
    void save_tab(const QString& name)
    {
        const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w->resize(1500, 900);
        w->show();
        w->findChild<QTabWidget*>(QStringLiteral("mainPages"))->setCurrentWidget(room_);
        QApplication::processEvents();
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(name + ".png")));
    }

    TradeStudyRoom* room_ = w->findChild<TradeStudyRoom*>();
};

TEST_F(TradeStudyTab, SmallStudyFillsTheTableAndTheLandscapeAndSavesItsFile)
{
    set_axis(0, "Mach_exit", "3", "4", 3);
    set_axis(1, "max_length_percent", "60", "100", 2);
    run_to_end();
    EXPECT_TRUE(room_->status_text().startsWith("Finished in")) << room_->status_text().toStdString();
    EXPECT_EQ(room_->progress(), 100);
    ASSERT_TRUE(room_->table().has_value());
    const SweepTable& table = *room_->table();
    ASSERT_EQ(table.rows.size(), 6u);
    EXPECT_EQ(table.axis_keys, (std::vector<std::string>{"Mach_exit", "max_length_percent"}));
    EXPECT_EQ(table_rows(), 6);
    EXPECT_TRUE(room_->message_text().startsWith("6 designs")) << room_->message_text().toStdString();

    // The landscape: 3 x 2 cells of Cf, each the Cf of its row.
    const AxesSnapshot shown = room_->landscape_plot().shown();
    ASSERT_EQ(shown.cell_maps.size(), 1u);
    const CellMap& map = shown.cell_maps[0];
    EXPECT_EQ(map.x, (std::vector<double>{3.0, 3.5, 4.0}));
    EXPECT_EQ(map.y, (std::vector<double>{60.0, 100.0}));
    for (const SweepRow& row : table.rows) {
        const std::size_t i = std::find(map.x.begin(), map.x.end(), row.varied[0]) - map.x.begin();
        const std::size_t j = std::find(map.y.begin(), map.y.end(), row.varied[1]) - map.y.begin();
        const double cell = map.values[j * map.x.size() + i];
        if (row.failed())
            EXPECT_TRUE(std::isnan(cell));
        else
            EXPECT_EQ(cell, row.Cf);
    }
    ASSERT_EQ(shown.colorbars.size(), 1u);
    EXPECT_EQ(shown.colorbars[0].label, landscape_axis_label("Cf"));
    save_tab(QStringLiteral("trade_study"));

    // Another column is drawn from the same rows.
    room_->column_combo()->setCurrentIndex(room_->column_combo()->findData(QStringLiteral("length_mm")));
    EXPECT_EQ(room_->landscape_plot().shown().colorbars.at(0).label, "Length [mm]");
    EXPECT_EQ(room_->table()->rows.size(), 6u);

    // The table sorts by a column's numbers.
    room_->table_view()->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(room_->table_view()->model()->index(0, 0).data().toDouble(), 5.0);

    // Save writes the sweep file of the rows, which reads back to them.
    const auto path =
        std::filesystem::temp_directory_path() / ("vantorel_trade_" + std::to_string(::getpid()) + ".csv");
    ASSERT_TRUE(room_->save_table(path));
    const std::string text = read_text_file(path, 1 << 20);
    std::filesystem::remove(path);
    EXPECT_EQ(text, sweep_csv_text(table));
    const SweepTable back = read_sweep_csv(text);
    EXPECT_EQ(back.rows.size(), 6u);
    EXPECT_EQ(back.comment, table.comment);
}

// Another design (a new project, one opened) brings its own boundary-layer choice and ranges
// around its own values.
TEST_F(TradeStudyTab, AnOpenedProjectProposesItsOwnRanges)
{
    project().ask_unsaved_changes = [] { return QMessageBox::Discard; };
    const TradeStudyRoom::AxisFields& f = room_->axis_fields(0);
    f.key->setCurrentIndex(f.key->findData(QStringLiteral("CC_P")));
    parameters().set("CC_P", 1e7);
    parameters().set("include_blasius_boundary_layer", true);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.json");
    ASSERT_TRUE(project().save_as_to(path));

    project().new_project();
    const double default_pressure = parameters().get_real("CC_P");
    EXPECT_FALSE(room_->boundary_layer_box()->isChecked());
    EXPECT_EQ(f.from->text().toStdString(), format_general(0.8 * default_pressure));

    ASSERT_TRUE(project().load_from(path));
    EXPECT_TRUE(room_->boundary_layer_box()->isChecked());
    EXPECT_EQ(f.from->text(), QStringLiteral("8e+06"));
    EXPECT_EQ(f.to->text(), QStringLiteral("1.2e+07"));
}

TEST_F(TradeStudyTab, CancelKeepsTheDesignsDoneSoFar)
{
    set_axis(0, "Mach_exit", "3", "5", 40);
    set_axis(1, "max_length_percent", "50", "100", 10);
    // Cancelled at once: the study stops at its first progress report, which comes after its
    // first design, so the designs already under way are kept and the rest never start.
    room_->start_button()->click();
    EXPECT_TRUE(room_->study_running());
    room_->cancel_button()->click();
    EXPECT_EQ(room_->status_text(), "Cancelling...");
    QTRY_VERIFY_WITH_TIMEOUT(room_->start_button()->isEnabled(), 120000);
    EXPECT_TRUE(room_->status_text().startsWith("Cancelled after")) << room_->status_text().toStdString();
    ASSERT_TRUE(room_->table().has_value());
    const std::size_t kept = room_->table()->rows.size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 400u);
    EXPECT_EQ(static_cast<std::size_t>(table_rows()), kept);
    EXPECT_EQ(room_->landscape_plot().shown().cell_maps.size(), 1u);
    EXPECT_TRUE(room_->save_button()->isEnabled());
}

TEST_F(TradeStudyTab, AxesThatCannotBeStudiedAreRefusedAtTheirField)
{
    struct Case {
        const char* key2;  // "" : one axis
        QString from, to;
        int count;
        const char* text;
        int field;  // 0 from, 1 to, 2 count, 3 the second key box
    };
    const std::vector<Case> cases = {
        {"", "3", "4", 1, "count = 1 is not accepted: it must be a whole number of 2 or more", 2},
        {"", "3", "3", 4, "to = 3 is not accepted: it must differ from where the axis starts", 1},
        {"", "three", "4", 4, "from = three is not accepted: it must be a number", 0},
        {"", "3", "25", 4, "to = 25 is not accepted: it must", 1},
        {"Mach_exit", "3", "4", 4, "is not accepted: it is varied by axis 1 already", 3},
    };
    for (const Case& c : cases) {
        set_axis(0, "Mach_exit", c.from, c.to, c.count);
        room_->axis_fields(1).key->setCurrentIndex(0);  // (none)
        if (*c.key2) set_axis(1, c.key2, "3", "4", 3);
        room_->start_button()->click();
        EXPECT_FALSE(room_->study_running()) << c.text;
        EXPECT_TRUE(room_->message_text().contains(QString::fromLatin1(c.text)))
            << c.text << " / " << room_->message_text().toStdString();
        EXPECT_TRUE(room_->message_text().contains("(Mach_exit)")) << room_->message_text().toStdString();
        const TradeStudyRoom::AxisFields& f = c.field == 3 ? room_->axis_fields(1) : room_->axis_fields(0);
        QWidget* field = c.field == 0   ? static_cast<QWidget*>(f.from)
                         : c.field == 1 ? static_cast<QWidget*>(f.to)
                         : c.field == 2 ? static_cast<QWidget*>(f.count)
                                        : static_cast<QWidget*>(f.key);
        EXPECT_TRUE(is_marked_refused(field)) << c.text;
        EXPECT_FALSE(room_->table().has_value());
        clear_refused(field);
    }
}

}  // namespace
}  // namespace vantorel
