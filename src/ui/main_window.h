#pragma once
// The main window: the contour page and the optimisation page as two tabs, the menu with
// project files and help, and the style sheet that follows the system theme. The pages hold
// their own widgets and rules; the window only puts them together.

#include <QMainWindow>
#include <QString>

#include <functional>

class QTimer;

namespace vantorel {

class ContourRoom;
class OptimizationRoom;
class ParameterTabs;
class ProjectFiles;
class TradeStudyRoom;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    static constexpr int MINIMUM_WIDTH = 960;
    static constexpr int MINIMUM_HEIGHT = 640;
    ~MainWindow() override;

    // `relative` beside the program, or, where it is not there, in the working directory.
    static QString resource_path(const QString& relative);

    ContourRoom& contour() const { return *contour_; }
    ParameterTabs& parameter_tabs() const;
    OptimizationRoom& optimization() const { return *optimization_; }
    ProjectFiles& project() const { return *project_; }

    void show_about();
    // Applies the style sheet of the system theme when the theme changed since the last
    // look; a timer looks every two seconds.
    void check_system_theme_change();
    // Where the theme poll reads the system theme (is_windows_dark_mode unless replaced).
    std::function<bool()> dark_mode_source;

protected:
    // Closing asks first when the project has unsaved changes; then, during a search, asks
    // the search to stop and waits for the design it is evaluating.
    void closeEvent(QCloseEvent* event) override;

private:
    void create_menu();
    void build_ui();
    void open_site_page(const QString& page);

    ContourRoom* contour_ = nullptr;
    OptimizationRoom* optimization_ = nullptr;
    TradeStudyRoom* trade_study_ = nullptr;
    ProjectFiles* project_ = nullptr;
    QTimer* theme_timer_ = nullptr;
    bool last_dark_state_ = false;
};

}  // namespace vantorel
