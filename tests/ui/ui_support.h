#pragma once
// Helpers of the window tests: a window on a fresh store, typing into fields, and closing
// the message boxes a handler opens.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "io/parameters.h"
#include "ui/contour_room.h"
#include "ui/main_window.h"
#include "ui/optimization_room.h"
#include "ui/parameter_tabs.h"
#include "ui/project_files.h"

namespace vantorel::test {

// Replaces the field's text by `text` as typed keys.
inline void type_into(QAbstractSpinBox* field, const QString& text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
}

struct SeenBox {
    QString title;
    QString text;
    QString informative;
    QMessageBox::Icon icon;
    Qt::TextInteractionFlags text_flags;
};

// While alive, closes every modal message box from a 10 ms timer and records it.
class BoxCloser {
public:
    BoxCloser()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen.push_back(SeenBox{box->windowTitle(), box->text(), box->informativeText(), box->icon(),
                                   box->textInteractionFlags()});
            box->done(QMessageBox::Ok);
        });
        timer_.start();
    }
    std::vector<SeenBox> seen;

private:
    QTimer timer_;
};

// A main window on a fresh parameter store; stage lines are kept instead of printed.
class WindowTest : public testing::Test {
protected:
    ScopedFreshParameters store_;
    ThreadConsoleRedirect quiet_{[this](std::string_view line) { console.emplace_back(line); }};
    std::vector<std::string> console;
    std::unique_ptr<MainWindow> w = std::make_unique<MainWindow>();

    ContourRoom& contour() { return w->contour(); }
    ParameterTabs& tabs() { return w->parameter_tabs(); }
    OptimizationRoom& optimization() { return w->optimization(); }
    ProjectFiles& project() { return w->project(); }

    void choose_method(const QString& method) { contour().set_method(method); }
    // A coarse net keeps the runs fast.
    void set_resolution(int n_lines) { resolution_field()->setValue(n_lines); }
    QSpinBox* resolution_field() { return dynamic_cast<QSpinBox*>(tabs().field("n_lines")); }
    // The real field of a key on the parameter pages, and the check box of a switch there.
    QDoubleSpinBox* number_field(const std::string& key) { return dynamic_cast<QDoubleSpinBox*>(tabs().field(key)); }
    QCheckBox* switch_box(const std::string& key) { return qobject_cast<QCheckBox*>(tabs().field(key)); }
    // The "Colour points by" box of the plot page, and a choice in it as a user makes it.
    QComboBox* colour_box() { return qobject_cast<QComboBox*>(tabs().field("show_mach")); }
    void choose_colouring(const QString& name)
    {
        const int index = colour_box()->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        colour_box()->setCurrentIndex(index);
        emit colour_box()->activated(index);
    }
    static QByteArray read_file(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
};

}  // namespace vantorel::test
