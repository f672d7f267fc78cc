#include "ui/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "io/parameters.h"
#include "ui/contour_room.h"
#include "ui/help.h"
#include "ui/optimization_room.h"
#include "ui/parameter_tabs.h"
#include "ui/project_files.h"
#include "ui/theme.h"
#include "ui/trade_study_room.h"
#include "ui/vocabulary.h"

namespace vantorel {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), dark_mode_source(is_windows_dark_mode)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A missing icon file gives an empty icon: the window simply has none.
    setWindowIcon(QIcon(resource_path(QStringLiteral("resources/icon.ico"))));

    last_dark_state_ = dark_mode_source();
    theme_timer_ = new QTimer(this);
    theme_timer_->setInterval(2000);
    connect(theme_timer_, &QTimer::timeout, this, &MainWindow::check_system_theme_change);
    theme_timer_->start();

    // The title names the project and shows its modified mark; the project files keep it.
    resize(1500, 900);
    // Below this every control still has its room (the forms scroll); the layout test looks.
    setMinimumSize(MINIMUM_WIDTH, MINIMUM_HEIGHT);
    create_menu();
    menuBar()->setNativeMenuBar(true);
    build_ui();
}

MainWindow::~MainWindow() = default;

QString MainWindow::resource_path(const QString& relative)
{
    const QString beside_program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relative);
    if (QFileInfo::exists(beside_program)) return beside_program;
    return QDir::current().absoluteFilePath(relative);
}

ParameterTabs& MainWindow::parameter_tabs() const { return contour_->parameter_tabs(); }

void MainWindow::create_menu()
{
    // The project entries reach the project files, which are made with the pages below.
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    const auto file_entry = [this, file](const QString& text, const QKeySequence& keys,
                                         const std::function<void()>& act) {
        file->addAction(text, this, act)->setShortcut(keys);
    };
    file_entry(QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { project_->new_project(); });
    file_entry(QStringLiteral("Open…"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { project_->open(); });
    QMenu* recent = file->addMenu(QStringLiteral("Open recent"));
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { project_->fill_recent_menu(recent); });
    file_entry(QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { project_->save(); });
    file_entry(QStringLiteral("Save as…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
               [this] { project_->save_as(); });
    file_entry(QStringLiteral("Export contour…"), QKeySequence(Qt::CTRL | Qt::Key_E),
               [this] { contour_->export_contour_dxf(); });
    file->addSeparator();
    // Closing asks about unsaved changes (closeEvent).
    file_entry(QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    QAction* guide = help->addAction(QStringLiteral("User guide"), this, [this] { show_user_guide(this); });
    guide->setShortcut(QKeySequence(Qt::Key_F1));
    help->addAction(QStringLiteral("How it works"), this, [this] { open_site_page(QStringLiteral("/how-it-works")); });
    help->addAction(QStringLiteral("Support"), this, [this] { open_site_page(QStringLiteral("/contact")); });
    help->addSeparator();
    help->addAction(QStringLiteral("About"), this, &MainWindow::show_about);
}

void MainWindow::build_ui()
{
    auto* main_tabs = new QTabWidget;
    main_tabs->setObjectName(QStringLiteral("mainPages"));
    // In document mode the tab bar spans the whole width, and its tabs share it.
    main_tabs->setDocumentMode(true);
    main_tabs->tabBar()->setExpanding(true);
    main_tabs->setUsesScrollButtons(false);
    main_tabs->setElideMode(Qt::ElideNone);
    contour_ = new ContourRoom(*this);
    main_tabs->addTab(contour_, QStringLiteral("Contour calculation"));
    optimization_ = new OptimizationRoom;
    main_tabs->addTab(optimization_, QStringLiteral("Contour optimization"));
    trade_study_ = new TradeStudyRoom;
    main_tabs->addTab(trade_study_, QStringLiteral("Trade study"));
    // A search refused for a value on the contour page: show that page and the field.
    connect(optimization_, &OptimizationRoom::input_refused, this, [this, main_tabs](const QString& key) {
        main_tabs->setCurrentWidget(contour_);
        contour_->parameter_tabs().point_at(key.toStdString());
    });
    // "Apply optimum": the contour page computes the search's optimum. The method goes first:
    // its pages set their own defaults (the truncation page its criterion), which the
    // optimum's values then replace.
    connect(optimization_, &OptimizationRoom::apply_optimum, this, [this, main_tabs](const OptimumInputs& optimum) {
        contour_->apply_method(optimum.method);
        for (const auto& [key, value] : optimum.values) parameters().set(key, value);
        contour_->show_store_values();
        main_tabs->setCurrentWidget(contour_);
        contour_->run_contour();
    });
    // Both pages have a "Resolution"; they show one value.
    contour_->parameter_tabs().mirror_resolution(optimization_->setting_field("n_lines"));
    setCentralWidget(main_tabs);
    project_ = new ProjectFiles(*this, *contour_, *optimization_);
    connect(project_, &ProjectFiles::design_replaced, trade_study_, &TradeStudyRoom::show_store_values);
}

void MainWindow::show_about()
{
    QMessageBox::about(this, QStringLiteral("Vantorel"),
                       QStringLiteral("Vantorel\nRocket Nozzle Design\nVersion 1.1.2\n\n"));
}

void MainWindow::open_site_page(const QString& page)
{
    // The address can come from the environment: only web pages are handed to the system, and
    // any other address, or one the system cannot open, is shown to be copied.
    open_link(this, QUrl(product_site_url() + page, QUrl::StrictMode));
}

void MainWindow::check_system_theme_change()
{
    const bool dark = dark_mode_source();
    if (dark == last_dark_state_) return;
    last_dark_state_ = dark;
    apply_style_sheet(dark);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Unsaved changes are given up only when the user agrees, or after they were saved.
    if (!project_->may_discard_changes()) {
        event->ignore();
        return;
    }
    // A search still running is asked to stop, and the window closes only after it ended.
    optimization_->stop_search();
    trade_study_->stop_study();
    QMainWindow::closeEvent(event);
}

}  // namespace vantorel
