#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QCloseEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <span>

#include "io/parameters.h"
#include "io/validation.h"
#include "core/record.h"
#include "io/atomic_file.h"
#include "io/dxf.h"
#include "ui/optimization_worker.h"
#include "io/efficiency_report.h"
#include "io/error_estimate_text.h"
#include "io/project_file.h"
#include "ui/plot_widget.h"
#include "ui/theme.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"

namespace vantorel {

namespace {

const QString kIdeal = QStringLiteral("Ideal Nozzle");
const QString kTIC = QStringLiteral("TIC");
const QString kTOP = QStringLiteral("TOP");
const char* const kBoundaryLayerHint =
    "Please provide valid 'mu_0', 'S' (> 0) and 'T_ref' to enable Boundary Layer calculation.";

QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::filesystem::path fs_path(const QString& path) { return std::filesystem::path(QFile::encodeName(path).toStdString()); }

// The store's value of a key, or a real 0 where the store does not know the key.
Value store_value_or_zero(std::string_view key)
{
    const Parameters& store = parameters();
    return store.has(key) ? store.get(key) : Value(0.0);
}

// The value a field writes to its key, with the kind the field writes.
Value field_store_value(const QWidget* field)
{
    if (auto* box = qobject_cast<const QCheckBox*>(field)) return box->isChecked();
    if (auto* spin = qobject_cast<const QSpinBox*>(field)) return spin->value();
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(field)) return spin->value();
    return {};
}

// Calls `changed` after every value change of a field made by make_widget.
void on_field_changed(QWidget* field, QObject* context, const std::function<void()>& changed)
{
    if (auto* box = qobject_cast<QCheckBox*>(field))
        QObject::connect(box, &QCheckBox::toggled, context, [changed](bool) { changed(); });
    else if (auto* spin = qobject_cast<QSpinBox*>(field))
        QObject::connect(spin, &QSpinBox::valueChanged, context, [changed](int) { changed(); });
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(field))
        QObject::connect(spin, &QDoubleSpinBox::valueChanged, context, [changed](double) { changed(); });
}

void configure_form(QFormLayout* form)
{
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
}

// A row label that carries the key of its row.
QWidget* key_label(std::string_view key, const QString& text)
{
    QWidget* label = make_info_label(text, param_tooltip(key));
    label->setProperty("param_name", qstr(key));
    return label;
}

QScrollArea* scroll_area_for(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

// A tab page of two scrolled columns side by side (4 : 3), the panes not collapsible.
QWidget* two_column_page(QWidget* left, QWidget* right)
{
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(scroll_area_for(left));
    splitter->addWidget(scroll_area_for(right));
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 3);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    splitter->setHandleWidth(0);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: transparent; }"));
    auto* page = new QWidget;
    auto* page_layout = new QHBoxLayout(page);
    page_layout->addWidget(splitter);
    return page;
}

// A boolean failure flag of a record: present and true.
bool record_flag(const Record& record, std::string_view name)
{
    if (!record.has(name)) return false;
    const RecordValue& v = record.at(name);
    if (const bool* b = v.get_if<bool>()) return *b;
    if (const auto* i = v.get_if<std::int64_t>()) return *i != 0;
    if (const double* d = v.get_if<double>()) return *d != 0.0;
    return false;
}

// The wall of a contour record, when it holds both coordinate sequences.
bool has_wall(const Record& record)
{
    return record.has("contour_x") && record.has("contour_y") &&
           record.kind("contour_x") == RecordValue::Kind::Sequence &&
           record.kind("contour_y") == RecordValue::Kind::Sequence;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Frame

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), dark_mode_source(is_windows_dark_mode)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A missing icon file gives an empty icon: the window simply has none.
    setWindowIcon(QIcon(resource_path(QStringLiteral("resources/icon.ico"))));

    _last_dark_state = dark_mode_source();
    theme_timer = new QTimer(this);
    theme_timer->setInterval(2000);
    connect(theme_timer, &QTimer::timeout, this, &MainWindow::check_system_theme_change);
    theme_timer->start();

    setWindowTitle(QStringLiteral("Vantorel"));
    resize(1500, 900);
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

void MainWindow::create_menu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Save"), this, &MainWindow::save_project);
    file->addAction(QStringLiteral("Save As…"), this, &MainWindow::save_project_as);
    file->addAction(QStringLiteral("Load…"), this, &MainWindow::load_project);
    file->addSeparator();
    file->addAction(QStringLiteral("Exit"), this, &QWidget::close);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("How it works"), this, [this] { open_site_page(QStringLiteral("/how-it-works")); });
    help->addAction(QStringLiteral("Support"), this, [this] { open_site_page(QStringLiteral("/contact")); });
    help->addSeparator();
    help->addAction(QStringLiteral("About"), this, &MainWindow::show_about);
}

void MainWindow::show_about()
{
    QMessageBox::about(this, QStringLiteral("Vantorel"),
                       QStringLiteral("Vantorel\nRocket Nozzle Design\nVersion 1.1.2\n\n"));
}

void MainWindow::open_site_page(const QString& page)
{
    // The address can come from the environment: only web pages are handed to the system.
    const QUrl url(product_site_url() + page, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
        QDesktopServices::openUrl(url);
}

void MainWindow::check_system_theme_change()
{
    const bool dark = dark_mode_source();
    if (dark == _last_dark_state) return;
    _last_dark_state = dark;
    apply_style_sheet(dark);
}

// ---------------------------------------------------------------------------------------
// Builders

void MainWindow::build_ui()
{
    main_tabs = new QTabWidget;
    // In document mode the tab bar spans the whole width, and its tabs share it.
    main_tabs->setDocumentMode(true);
    main_tabs->tabBar()->setExpanding(true);
    main_tabs->setUsesScrollButtons(false);
    main_tabs->setElideMode(Qt::ElideNone);
    main_tabs->addTab(build_contour_tab(), QStringLiteral("Contour Calculation"));
    opt_tab = build_optimization_tab();
    main_tabs->addTab(opt_tab, QStringLiteral("Contour Optimization"));
    setCentralWidget(main_tabs);
    update_viscosity_enablement();
}

QWidget* MainWindow::build_optimization_tab()
{
    // Left column: setup, run, progress, results.
    auto* left = new QWidget;
    auto* left_layout = new QVBoxLayout(left);
    auto* setup_box = new QGroupBox(QStringLiteral("Optimization Setup"));
    auto* setup = new QVBoxLayout(setup_box);

    auto* method_row = new QHBoxLayout;
    method_row->addWidget(new QLabel(QStringLiteral("Method:")));
    opt_method_combo = new QComboBox;
    opt_method_combo->setFixedWidth(170);
    opt_method_combo->addItems({QStringLiteral("TIC Optimization"), QStringLiteral("TOP Optimization")});
    connect(opt_method_combo, &QComboBox::currentTextChanged, this, &MainWindow::on_opt_method_changed);
    method_row->addWidget(opt_method_combo);
    method_row->addStretch();
    setup->addLayout(method_row);

    // A ticked box writes its flag; the "i" beside it carries the key's hint.
    auto flag_row = [&](const char* text, const char* key, QCheckBox*& box) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 6, 0, 6);
        row->setSpacing(6);
        box = new QCheckBox(QString::fromUtf8(text));
        box->setChecked(parameters().get_bool(key));
        connect(box, &QCheckBox::toggled, this, [key](bool on) { parameters().set(key, on); });
        row->addWidget(box);
        QWidget* info = make_info_label(QString(), param_tooltip(key));
        row->addWidget(info);
        row->addStretch();
        setup->addLayout(row);
    };
    flag_row("Include Boundary Layer", "include_blasius_boundary_layer", opt_blasius_checkbox);
    flag_row("Summerfield Criterion", "include_summerfield_criterion", opt_summerfield_checkbox);
    flag_row("Re-centre on Grid Edge", "opt_recentre_on_edge", opt_recentre_checkbox);

    opt_param_tabs = new QTabWidget;
    opt_general_tab = new QWidget;
    opt_general_form = new QFormLayout(opt_general_tab);
    configure_form(opt_general_form);
    opt_method_tab = new QWidget;
    opt_method_form = new QFormLayout(opt_method_tab);
    configure_form(opt_method_form);
    opt_param_tabs->addTab(opt_general_tab, QStringLiteral("General"));
    opt_param_tabs->addTab(opt_method_tab, QStringLiteral("Optimization Variables"));
    build_optimization_general_params();
    build_optimization_method_params(QStringLiteral("TIC Optimization"));
    setup->addWidget(opt_param_tabs);

    opt_start_button = new QPushButton(QStringLiteral("Run Optimization"));
    connect(opt_start_button, &QPushButton::clicked, this, &MainWindow::on_run_optimization);
    setup->addWidget(opt_start_button);
    setup->addSpacing(8);
    auto* progress_row = new QHBoxLayout;
    opt_progress = new QProgressBar;
    opt_progress->setRange(0, 100);
    opt_progress->setValue(0);
    opt_progress->setAlignment(Qt::AlignCenter);
    opt_progress->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid #aaa; border-radius: 4px; text-align: center; }"
        "QProgressBar::chunk { background-color: #3CB371; border-radius: 3px; }"));
    progress_row->addWidget(opt_progress);
    opt_cancel_button = new QPushButton(QStringLiteral("Cancel"));
    opt_cancel_button->setObjectName(QStringLiteral("dangerButton"));
    opt_cancel_button->setEnabled(false);
    connect(opt_cancel_button, &QPushButton::clicked, this, &MainWindow::on_cancel_optimization);
    progress_row->addWidget(opt_cancel_button);
    setup->addLayout(progress_row);
    setup->addSpacing(4);
    opt_eta_label = new QLabel(QStringLiteral("Optimization done in: --:--:--"));
    setup->addWidget(opt_eta_label);
    setup->addSpacing(10);
    left_layout->addWidget(setup_box);
    left_layout->addStretch();

    auto* results_box = new QGroupBox(QStringLiteral("Optimization Results"));
    auto* results = new QVBoxLayout(results_box);
    opt_results_box = new QTextEdit;
    opt_results_box->setReadOnly(true);
    opt_results_box->setAcceptRichText(false);
    opt_results_box->setMinimumHeight(140);
    results->addWidget(opt_results_box);
    left_layout->addWidget(results_box);

    // Right column: the design under evaluation and the history of thrust coefficients.
    auto* right = new QWidget;
    auto* right_layout = new QVBoxLayout(right);
    opt_plot_geom = new PlotWidget;
    opt_plot_cf = new PlotWidget;
    opt_plot_geom->setMinimumHeight(220);
    opt_plot_cf->setMinimumHeight(220);
    opt_toolbar_geom = new CustomToolbar(opt_plot_geom, this);
    opt_toolbar_cf = new CustomToolbar(opt_plot_cf, this);
    right_layout->addWidget(opt_toolbar_geom, 0);
    right_layout->addWidget(opt_plot_geom, 4);
    right_layout->addWidget(opt_toolbar_cf, 0);
    right_layout->addWidget(opt_plot_cf, 4);

    QWidget* page = two_column_page(left, right);

    on_opt_method_changed(QStringLiteral("TIC Optimization"));
    return page;
}

void MainWindow::build_optimization_general_params()
{
    const Parameters& store = parameters();
    auto row = [&](const char* key) {
        QWidget* field = make_widget(key, store.get(key));
        opt_general_form->addRow(key_label(key, display_name(key)), field);
        return field;
    };
    QWidget* resolution = row("n_lines");
    connect_opt_resolution(resolution);
    row("optimization_depth");
    row("optimization_resolution");
    auto* gap = new QWidget;
    gap->setFixedHeight(12);
    opt_general_form->addRow(gap);
    opt_env_active = row("opt_geometric_envelope_active");
    opt_env_max_length = row("opt_geometric_envelope_max_length");
    opt_env_max_width = row("opt_geometric_envelope_max_width");
    // The switch writes its key first (its own connection), then the sizes follow it.
    on_field_changed(opt_env_active, this, [this] { update_geometric_envelope_state(); });
    update_geometric_envelope_state();
}

QLayout* MainWindow::make_compact_range(const std::string& key_from, const Value& val_from, const std::string& key_to,
                                        const Value& val_to)
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* from = make_widget(key_from, val_from);
    from->setMaximumWidth(80);
    auto* arrow = new QLabel(QStringLiteral("→"));
    arrow->setAlignment(Qt::AlignCenter);
    QWidget* to = make_widget(key_to, val_to);
    to->setMaximumWidth(80);
    layout->addWidget(from);
    layout->addWidget(arrow);
    layout->addWidget(to);
    return layout;
}

void MainWindow::build_optimization_method_params(const QString& method)
{
    while (opt_method_form->rowCount() > 0) opt_method_form->removeRow(0);
    const Parameters& store = parameters();
    auto range = [&](const char* hint_key, const QString& label, const char* from, const char* to) {
        opt_method_form->addRow(key_label(hint_key, label),
                                make_compact_range(from, store.get(from), to, store.get(to)));
    };
    // The ranges of the first level; later levels narrow (or re-centre) around the best design.
    range("Mach_distribution", QStringLiteral("Mach Distribution, first pass"), "Mach_distribution_from",
          "Mach_distribution_to");
    if (method == QLatin1String("TIC Optimization")) {
        range("truncation_distribution", QStringLiteral("Truncation [%], first pass"), "truncation_distribution_from",
              "truncation_distribution_to");
    } else {
        range("theta_initial", QStringLiteral("Max. wall angle [°], first pass"), "theta_initial_from",
              "theta_initial_to");
        range("theta_exit", QStringLiteral("Exit Angle [°], first pass"), "theta_exit_from", "theta_exit_to");
    }
}

void MainWindow::on_opt_method_changed(const QString& text)
{
    set_optimization_method(text);
    build_optimization_method_params(text);
}

void MainWindow::update_geometric_envelope_state()
{
    const bool on = parameters().get_bool("opt_geometric_envelope_active");
    opt_env_max_length->setEnabled(on);
    opt_env_max_width->setEnabled(on);
}

double MainWindow::compute_total_optimization_steps() const
{
    const Parameters& store = parameters();
    const double n = store.get_real("optimization_resolution");
    const double d = store.get_real("optimization_depth");
    return store.equals("optimize_TIC", 1) ? d * n * n : d * n * n * n;
}

void MainWindow::on_run_optimization()
{
    opt_start_button->setEnabled(false);
    opt_plot_geom->clear();
    opt_plot_cf->clear();
    opt_results_box->clear();
    opt_progress->setValue(0);
    opt_eta_label->setText(QStringLiteral("ETA: --:--"));
    opt_cancel_button->setEnabled(true);

    double total = 0.0;
    try {
        total = compute_total_optimization_steps();
    } catch (const std::exception&) {
        total = 0.0;  // unreadable settings: the search reports them and fails
    }
    opt_thread = new QThread(this);
    worker = new OptimizationWorker(opt_plot_geom->ax(), opt_plot_cf->ax(), total);
    worker->moveToThread(opt_thread);
    connect(opt_thread, &QThread::started, worker, &OptimizationWorker::run);
    connect(worker, &OptimizationWorker::progress, opt_progress, &QProgressBar::setValue);
    connect(worker, &OptimizationWorker::eta, this,
            [this](const QString& text) { opt_eta_label->setText(QStringLiteral("Optimization done in: ") + text); });
    connect(worker, &OptimizationWorker::finished, this, &MainWindow::on_optimization_finished);
    connect(worker, &OptimizationWorker::finished, opt_thread, &QThread::quit);
    connect(worker, &OptimizationWorker::finished, worker, &QObject::deleteLater);
    connect(opt_thread, &QThread::finished, opt_thread, &QObject::deleteLater);
    QThread* thread = opt_thread;
    connect(opt_thread, &QThread::destroyed, this, [this, thread] {
        if (opt_thread == thread) opt_thread = nullptr;
    });
    opt_thread->start();
}

void MainWindow::on_cancel_optimization()
{
    if (!worker) return;
    worker->cancel();
    opt_cancel_button->setEnabled(false);
    opt_eta_label->setText(QStringLiteral("Cancelling..."));
}

void MainWindow::on_optimization_finished(const std::optional<Record>& result, const QString& error)
{
    worker = nullptr;  // deleted later by its own connection
    opt_cancel_button->setEnabled(false);
    opt_start_button->setEnabled(true);
    if (result && result->has("cancelled") && record_flag(*result, "cancelled")) {
        opt_progress->setValue(0);
        opt_eta_label->setText(QStringLiteral("Cancelled"));
        opt_plot_geom->clear();
        opt_plot_cf->clear();
        opt_results_box->setPlainText(QStringLiteral("Optimization cancelled by user."));
        return;
    }
    if (!result) {
        opt_progress->setValue(0);
        opt_eta_label->setText(QStringLiteral("Failed"));
        // The reason helps the user more than the bare verdict.
        opt_results_box->setPlainText(error.isEmpty() ? QStringLiteral("Optimization failed.")
                                                      : QStringLiteral("Optimization failed.\n") + error);
        return;
    }
    if (!result->has("Cf_max") || result->is_null("Cf_max")) {
        opt_results_box->setPlainText(QStringLiteral("The resulting thrust coefficients are too high or too low.\n"
                                                     "Please check your Combustion Chamber Parameters.\n"
                                                     "(Especially: Massflow, Combustion Chamber Pressure and Geometry)"));
        return;
    }
    opt_progress->setValue(100);
    opt_eta_label->setText(QStringLiteral("Done"));
    opt_plot_geom->draw();
    opt_plot_cf->draw();
    opt_results_box->setPlainText(optimization_summary(*result));
}

QString MainWindow::optimization_summary(const Record& record)
{
    auto fixed = [&record](const char* name, int decimals) {
        if (!record.has(name) || record.is_null(name)) return QStringLiteral("—");
        return QString::number(record.real(name), 'f', decimals);
    };
    const Parameters& store = parameters();
    const QString method = record.has("method") ? QString::fromStdString(record.text("method"))
                           : store.equals("optimize_TIC", 1) ? QStringLiteral("TIC")
                                                              : QStringLiteral("TOP");
    const bool boundary_layer = record.has("boundary_layer") ? record_flag(record, "boundary_layer")
                                                             : store.get_bool("include_blasius_boundary_layer");
    QStringList lines{QStringLiteral("OPTIMIZATION RESULTS"), QString(20, QChar('=')), QString(),
                      QStringLiteral("Method: ") + method,
                      boundary_layer ? QStringLiteral("Boundary Layer Effects Included")
                                     : QStringLiteral("Boundary Layer Effects Not Included"),
                      QString(),
                      QStringLiteral("Optimum Thrust Coefficient: ") + fixed("Cf_max", 4),
                      QStringLiteral("Optimum Exit Mach Number: ") + fixed("Ma_max", 4)};
    if (method == QLatin1String("TIC")) {
        lines << QStringLiteral("Optimum Truncation: ") + fixed("truncation_max", 2) + QStringLiteral(" %");
    } else {
        lines << QStringLiteral("Optimum Max. Wall Angle: ") + fixed("theta_initial_max", 3) + QStringLiteral(" °");
        lines << QStringLiteral("Optimum Exit Wall Angle: ") + fixed("theta_exit_max", 3) + QStringLiteral(" °");
    }
    // Where the optimum lies relative to the ranges and grids the search was given.
    if (record.has("search_notes") && record.kind("search_notes") == RecordValue::Kind::Text &&
        !record.text("search_notes").empty())
        lines << QString() << QString::fromStdString(record.text("search_notes")).split('\n');
    lines << QString()
          << QStringLiteral("Use these values as input parameters in the contour calculation section to obtain the "
                            "optimal nozzle contour.");
    return lines.join('\n');
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A search still running is asked to stop; its thread ends after the design it is
    // evaluating, and the window closes only then, so nothing is destroyed under it.
    if (opt_thread && opt_thread->isRunning()) {
        if (worker) worker->cancel();
        opt_thread->quit();
        opt_thread->wait();
    }
    QMainWindow::closeEvent(event);
}

QWidget* MainWindow::build_contour_tab()
{
    // Left column: method, options, parameters and the two runs.
    auto* left = new QWidget;
    auto* left_layout = new QVBoxLayout(left);

    auto* generation_box = new QGroupBox(QStringLiteral("Contour Generation"));
    auto* generation = new QVBoxLayout(generation_box);
    auto* method_row = new QHBoxLayout;
    method_row->addWidget(new QLabel(QStringLiteral("Method:")));
    method_combo = new QComboBox;
    method_combo->setFixedWidth(INPUT_WIDTH + 40);
    method_combo->addItems({kIdeal, kTIC, kTOP});
    method_row->addWidget(method_combo);
    method_row->addStretch();
    generation->addLayout(method_row);

    topflow_checkbox = new QCheckBox(QStringLiteral("Include Flowfield Calculation"));
    connect(topflow_checkbox, &QCheckBox::toggled, this, &MainWindow::on_topflow_toggled);
    generation->addWidget(topflow_checkbox);
    bl_checkbox = new QCheckBox(QStringLiteral("Include Boundary Layer Displacement"));
    connect(bl_checkbox, &QCheckBox::toggled, this, &MainWindow::on_boundary_layer_toggled);
    generation->addWidget(bl_checkbox);

    param_tabs = new QTabWidget;
    calc_tab = new QWidget;
    auto* calc_layout = new QVBoxLayout(calc_tab);
    calc_layout->addStretch();
    param_tabs->addTab(calc_tab, QStringLiteral("Calculation Parameters"));
    build_parameter_tabs();
    tic_trunc_tab = new QWidget(param_tabs);
    tic_trunc_tab->hide();
    new QVBoxLayout(tic_trunc_tab);
    generation->addWidget(param_tabs);

    start_button = new QPushButton(QStringLiteral("Generate Contour"));
    connect(start_button, &QPushButton::clicked, this, &MainWindow::on_start);
    generation->addWidget(start_button);
    left_layout->addWidget(generation_box);
    left_layout->addSpacing(20);

    auto* efficiency_box = new QGroupBox(QStringLiteral("Efficiency Evaluation"));
    auto* efficiency = new QVBoxLayout(efficiency_box);
    eff_output = new QTextEdit;
    eff_output->setReadOnly(true);
    eff_output->setAcceptRichText(false);
    eff_output->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    eff_output->setMinimumHeight(250);
    eff_output->setPlaceholderText(QStringLiteral("Efficiency results will be shown here"));
    efficiency->addWidget(eff_output);
    run_eff_button = new QPushButton(QStringLiteral("Run Efficiency Calculation"));
    connect(run_eff_button, &QPushButton::clicked, this, &MainWindow::on_run_efficiency);
    efficiency->addWidget(run_eff_button);
    left_layout->addWidget(efficiency_box);
    left_layout->addStretch();

    // Right column: the plot with its tools and the two exports.
    auto* right = new QWidget;
    auto* right_layout = new QVBoxLayout(right);
    plot_widget = new PlotWidget;
    plot_widget->setMinimumHeight(360);
    plot_toolbar = new CustomToolbar(plot_widget, this);
    right_layout->addWidget(plot_toolbar);
    right_layout->addWidget(plot_widget, 1);
    auto* export_row = new QHBoxLayout;
    export_row->addStretch();
    export_eff_button = new QPushButton(QStringLiteral("Export Efficiency Data"));
    export_eff_button->setEnabled(false);
    connect(export_eff_button, &QPushButton::clicked, this, &MainWindow::export_efficiency_data);
    export_row->addWidget(export_eff_button);
    export_contour_button = new QPushButton(QStringLiteral("Export Contour"));
    export_contour_button->setEnabled(false);
    connect(export_contour_button, &QPushButton::clicked, this, &MainWindow::export_contour_dxf);
    export_row->addWidget(export_contour_button);
    export_row->addStretch();
    right_layout->addLayout(export_row);

    QWidget* page = two_column_page(left, right);

    connect(method_combo, &QComboBox::currentTextChanged, this, &MainWindow::on_method_changed);
    on_method_changed(kIdeal);
    topflow_checkbox->hide();
    return page;
}

void MainWindow::build_parameter_tabs()
{
    // Flow Properties, with the viscosity rows after the group's own keys.
    auto* flow_page = new QWidget;
    flow_form = new QFormLayout(flow_page);
    configure_form(flow_form);
    std::vector<std::string_view> flow_keys = PARAMETER_GROUPS[0].keys;
    flow_keys.insert(flow_keys.end(), VISCOSITY_KEYS.begin(), VISCOSITY_KEYS.end());
    for (std::string_view key : flow_keys) {
        QWidget* label = key_label(key, display_name(key));
        QWidget* field = make_widget(std::string(key), store_value_or_zero(key));
        flow_form->addRow(label, field);
        flow_widgets[std::string(key)] = Row{label, field};
        if (std::find(VISCOSITY_KEYS.begin(), VISCOSITY_KEYS.end(), key) != VISCOSITY_KEYS.end())
            on_field_changed(field, this, [this] { validate_bl_enablement(); });
    }
    param_tabs->addTab(flow_page, qstr(PARAMETER_GROUPS[0].title));

    // Geometry: the throat radius drives the arc radius until the arc is edited by hand.
    auto* geometry_page = new QWidget;
    geometry_form = new QFormLayout(geometry_page);
    configure_form(geometry_form);
    for (std::string_view key : PARAMETER_GROUPS[1].keys) {
        QWidget* field = make_widget(std::string(key), store_value_or_zero(key));
        geometry_form->addRow(key_label(key, display_name(key)), field);
        if (key == "rad_throat") rad_throat_widget = dynamic_cast<CleanDoubleSpinBox*>(field);
        if (key == "rad_arc") rad_arc_widget = dynamic_cast<CleanDoubleSpinBox*>(field);
    }
    if (rad_throat_widget)
        connect(rad_throat_widget, &QDoubleSpinBox::valueChanged, this, &MainWindow::on_throat_radius_changed);
    if (rad_arc_widget)
        connect(rad_arc_widget, &QDoubleSpinBox::editingFinished, this,
                [this] { on_arc_radius_manually_changed(rad_arc_widget->value()); });
    param_tabs->addTab(geometry_page, qstr(PARAMETER_GROUPS[1].title));

    // Plot: general switches on the left, one block per flow quantity on the right.
    auto* plot_page = new QWidget;
    auto* columns = new QHBoxLayout(plot_page);
    auto* left = new QVBoxLayout;
    for (std::string_view key : PLOT_LEFT_KEYS) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(display_name(key));
        label->setMinimumWidth(180);
        QWidget* field = make_widget(std::string(key), parameters().get(key));
        row->addWidget(label);
        row->addWidget(field);
        row->addStretch();
        left->addLayout(row);
        plot_option_widgets[std::string(key)] = field;
    }
    left->addStretch();
    columns->addLayout(left);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    columns->addWidget(line);
    auto* right = new QVBoxLayout;
    for (const PlotQuantity& q : PLOT_QUANTITIES) {
        auto* block = new QVBoxLayout;
        block->setContentsMargins(0, 5, 0, 5);
        auto* main_box = static_cast<QCheckBox*>(make_widget(std::string(q.main_key), parameters().get(q.main_key)));
        auto* point_box = static_cast<QCheckBox*>(make_widget(std::string(q.point_key), parameters().get(q.point_key)));
        main_box->setText(display_name(q.main_key));
        point_box->setText(display_name(q.point_key));
        point_box->setEnabled(main_box->isChecked());
        connect(main_box, &QCheckBox::toggled, point_box, &QWidget::setEnabled);
        connect(main_box, &QCheckBox::clicked, this, [this, main_box] { handle_physics_exclusivity(main_box); });
        block->addWidget(main_box);
        block->addWidget(point_box);
        right->addLayout(block);
        physics_checkboxes.push_back(PhysicsBlock{main_box, point_box, std::string(q.main_key), std::string(q.point_key)});
    }
    right->addStretch();
    columns->addLayout(right, 1);
    param_tabs->addTab(plot_page, qstr(PARAMETER_GROUPS[2].title));
}

void MainWindow::build_calc_params(const QString& method)
{
    delete calc_form_widget;
    calc_form_widget = new QWidget;
    auto* form = new QFormLayout(calc_form_widget);
    configure_form(form);
    calc_resolution_widget = nullptr;
    for (std::string_view key : calc_params_for(method.toStdString())) {
        QWidget* field = make_widget(std::string(key), store_value_or_zero(key));
        form->addRow(key_label(key, display_name(key)), field);
        if (key == "n_lines") {
            calc_resolution_widget = field;
            on_field_changed(field, this, [this, field] { sync_resolution_from_calc(field_value(field).value_or(0.0)); });
        }
    }
    static_cast<QVBoxLayout*>(calc_tab->layout())->insertWidget(0, calc_form_widget);
}

void MainWindow::build_tic_truncation_tab()
{
    auto* layout = static_cast<QVBoxLayout*>(tic_trunc_tab->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    tic_widgets.clear();

    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const KeyText& criterion : TIC_CRITERIA) {
        const std::string key(criterion.key);
        auto* box = new QCheckBox;
        auto* field = new CleanDoubleSpinBox(store_value_or_zero(key).number().value_or(0.0));
        field->setRange(-1e12, 1e12);
        field->setEnabled(false);
        grid->addWidget(box, row, 0);
        grid->addWidget(key_label(criterion.key, qstr(criterion.text)), row, 1);
        grid->addWidget(field, row, 2);
        connect(box, &QCheckBox::toggled, this, [this, key, field](bool state) { handle_tic_toggle(state, key, field); });
        connect(field, &QDoubleSpinBox::valueChanged, this, [key](double v) { parameters().set(key, v); });
        tic_widgets[key] = TruncationRow{box, field};
        ++row;
    }
    grid->setColumnStretch(3, 1);
    layout->addWidget(rows);

    const TruncationRow& percent = tic_widgets.at("max_length_percent");
    percent.checkbox->setChecked(true);
    percent.field->setValue(30);
    layout->addStretch();
}

void MainWindow::add_top_angle_rows()
{
    for (std::string_view key : TOP_ANGLE_KEYS)
        geometry_form->addRow(key_label(key, display_name(key)), make_widget(std::string(key), store_value_or_zero(key)));
}

// ---------------------------------------------------------------------------------------
// Contour tab rules

QString MainWindow::current_method() const { return method_combo ? method_combo->currentText() : kIdeal; }

bool MainWindow::store_flag(const char* key) const
{
    const Parameters& store = parameters();
    if (!store.has(key)) return false;
    const auto number = store.get(key).number();
    return number && *number != 0.0;
}

void MainWindow::on_method_changed(const QString& method)
{
    Parameters& store = parameters();
    const bool tic = method == kTIC;
    const bool top = method == kTOP;
    const bool viscous = tic || top;

    for (int row = geometry_form->rowCount() - 1; row >= 0; --row) {
        QLayoutItem* label = geometry_form->itemAt(row, QFormLayout::LabelRole);
        if (!label || !label->widget()) continue;
        const std::string key = label->widget()->property("param_name").toString().toStdString();
        if (std::find(TOP_ANGLE_KEYS.begin(), TOP_ANGLE_KEYS.end(), key) != TOP_ANGLE_KEYS.end())
            geometry_form->removeRow(row);
    }

    for (std::string_view key : VISCOSITY_KEYS) flow_form->setRowVisible(flow_widgets.at(std::string(key)).field, viscous);

    for (const char* key : {"ideal", "TIC", "TOP", "max_length", "max_length_percent", "max_width", "ER", "exit_angle"})
        store.set(key, 0);
    if (method == kIdeal) store.set("ideal", 1);
    if (tic) store.set("TIC", 1);
    if (top) store.set("TOP", 1);

    topflow_checkbox->setVisible(top);
    topflow_checkbox->setChecked(false);
    store.set("TOPflow", 0);
    set_flowfield_plot_enabled(!top);

    bl_checkbox->setVisible(viscous);
    validate_bl_enablement();
    if (!viscous) bl_checkbox->setChecked(false);

    build_calc_params(method);

    const int truncation_index = param_tabs->indexOf(tic_trunc_tab);
    if (truncation_index >= 0) param_tabs->removeTab(truncation_index);
    if (tic) {
        build_tic_truncation_tab();
        param_tabs->insertTab(param_tabs->count() - 1, tic_trunc_tab, QStringLiteral("Truncation Criterion"));
    }

    if (top) add_top_angle_rows();
    update_viscosity_enablement();
}

void MainWindow::on_topflow_toggled(bool state)
{
    parameters().set("TOPflow", state ? 1 : 0);
    if (store_flag("TOP")) set_flowfield_plot_enabled(state);
}

void MainWindow::on_boundary_layer_toggled(bool state)
{
    parameters().set("Boundary_Layer_displacement", state ? 1 : 0);
    if (store_flag("TOP") && state && !topflow_checkbox->isChecked()) topflow_checkbox->setChecked(true);
    update_viscosity_enablement();
}

void MainWindow::update_viscosity_enablement()
{
    if (!bl_checkbox || !flow_widgets.contains("mu_0")) return;
    const QString method = current_method();
    const bool viscous = method == kTIC || method == kTOP;
    // The fields follow the boundary-layer box; while the box is disabled for invalid
    // viscosity data they stay editable, so the data can be corrected.
    const bool enabled = viscous && (bl_checkbox->isChecked() || !bl_checkbox->isEnabled());
    for (std::string_view key : VISCOSITY_KEYS) flow_widgets.at(std::string(key)).field->setEnabled(enabled);
}

void MainWindow::validate_bl_enablement()
{
    if (!bl_checkbox || !flow_widgets.contains("mu_0")) return;
    const bool valid = field_value(flow_widgets.at("mu_0").field).value_or(0.0) > 0.0 &&
                       field_value(flow_widgets.at("S").field).value_or(0.0) > 0.0;
    const QString method = current_method();
    const bool enabled = (method == kTIC || method == kTOP) && valid;
    bl_checkbox->setEnabled(enabled);
    if (enabled) {
        bl_checkbox->setToolTip(QString());
    } else {
        bl_checkbox->setChecked(false);
        bl_checkbox->setToolTip(QString::fromUtf8(kBoundaryLayerHint));
    }
    update_viscosity_enablement();
}

void MainWindow::handle_tic_toggle(bool state, const std::string& key, CleanDoubleSpinBox* field)
{
    field->setEnabled(state);
    parameters().set(key, state ? Value(field->value()) : Value(0));
    if (!state) return;
    for (auto& [other_key, row] : tic_widgets)
        if (other_key != key) row.checkbox->setChecked(false);
}

void MainWindow::handle_physics_exclusivity(QCheckBox* clicked)
{
    if (!clicked->isChecked()) return;
    Parameters& store = parameters();
    for (const PhysicsBlock& block : physics_checkboxes) {
        if (block.main == clicked) continue;
        block.main->setChecked(false);
        block.point->setChecked(false);
        store.set(block.main_key, false);
        store.set(block.point_key, false);
    }
}

void MainWindow::set_flowfield_plot_enabled(bool enabled)
{
    Parameters& store = parameters();
    for (const PhysicsBlock& block : physics_checkboxes) {
        block.main->setEnabled(enabled);
        block.point->setEnabled(enabled && block.main->isChecked());
        if (enabled) continue;
        block.main->setChecked(false);
        block.point->setChecked(false);
        store.set(block.main_key, false);
        store.set(block.point_key, false);
    }
}

void MainWindow::on_throat_radius_changed(double value)
{
    parameters().set("rad_throat", value);
    if (!arc_auto_link || !rad_arc_widget) return;
    const double arc = 2.0 * value;
    {
        const QSignalBlocker block(rad_arc_widget);
        rad_arc_widget->setValue(arc);
    }
    parameters().set("rad_arc", arc);
}

void MainWindow::on_arc_radius_manually_changed(double value)
{
    parameters().set("rad_arc", value);
    arc_auto_link = false;
}

void MainWindow::sync_resolution_from_calc(double value)
{
    parameters().set("n_lines", field_store_value(calc_resolution_widget));
    set_field_value_silently(opt_resolution_widget, Value(value));
}

void MainWindow::sync_resolution_from_opt(double value)
{
    parameters().set("n_lines", field_store_value(opt_resolution_widget));
    set_field_value_silently(calc_resolution_widget, Value(value));
}

void MainWindow::connect_opt_resolution(QWidget* field)
{
    opt_resolution_widget = field;
    on_field_changed(field, this, [this, field] { sync_resolution_from_opt(field_value(field).value_or(0.0)); });
}

void MainWindow::set_optimization_method(const QString& text)
{
    parameters().set("optimize_TIC", text == QLatin1String("TIC Optimization") ? 1 : 0);
    parameters().set("optimize_TOP", text == QLatin1String("TOP Optimization") ? 1 : 0);
}

// ---------------------------------------------------------------------------------------
// Runs

void MainWindow::show_calculation_error(const QString& what)
{
    QMessageBox::critical(this, QStringLiteral("Calculation Error"), what);
}

// The status bar tells how far the result of a run may still move as n_lines grows; a run
// without such an estimate leaves it empty, so no estimate of an earlier design remains.
void MainWindow::show_error_estimate(const std::optional<CalculationResult>& result)
{
    const Record* record = result ? std::get_if<Record>(&*result) : nullptr;
    const auto line = record ? error_estimate_text(*record, parameters().get_int("n_lines")) : std::nullopt;
    if (line)
        statusBar()->showMessage(QString::fromStdString(*line));
    else
        statusBar()->clearMessage();
}

// What a failed run must not take away: the last good result, its plot, report and exports.
struct MainWindow::ShownResult {
    std::optional<CalculationResult> result;
    AxesSnapshot plot;
    QString report, status;
    bool contour_exportable, report_exportable;
};

MainWindow::ShownResult MainWindow::take_shown_result()
{
    return {last_result, plot_widget->ax()->snapshot(), eff_output->toPlainText(),
            statusBar()->currentMessage(), export_contour_button->isEnabled(), export_eff_button->isEnabled()};
}

void MainWindow::put_back(ShownResult shown)
{
    last_result = std::move(shown.result);
    plot_widget->ax()->restore(shown.plot);
    plot_widget->draw();
    eff_output->setPlainText(shown.report);
    if (!shown.status.isEmpty()) statusBar()->showMessage(shown.status);
    export_contour_button->setEnabled(shown.contour_exportable);
    export_eff_button->setEnabled(shown.report_exportable);
}

void MainWindow::on_start()
{
    ShownResult before = take_shown_result();
    statusBar()->clearMessage();
    export_contour_button->setEnabled(false);
    export_eff_button->setEnabled(false);
    eff_output->clear();
    plot_widget->clear();
    parameters().set("General_flow", 0);

    last_result.reset();
    try {
        last_result = dispatch::main(plot_widget->ax());
        // A failed or non-physical design is an error, not a result to export. (The TOP
        // flow's breakdown has its own message box below.)
        const Record* r = last_result ? std::get_if<Record>(&*last_result) : nullptr;
        const bool top_breakdown = r && (record_flag(*r, "Error_no_exit_point") || record_flag(*r, "Error_too_high_mach"));
        if (last_result && !top_breakdown) validate_result(*last_result);
    } catch (const std::exception& e) {
        put_back(std::move(before));  // the last good design stays shown and exportable
        show_calculation_error(QString::fromStdString(e.what()));
        return;
    }

    const Record* record = last_result ? std::get_if<Record>(&*last_result) : nullptr;
    if (record && record->size() > 0 && has_wall(*record)) export_contour_button->setEnabled(true);
    show_error_estimate(last_result);

    if (store_flag("TOPflow") && record &&
        (record_flag(*record, "Error_no_exit_point") || record_flag(*record, "Error_too_high_mach"))) {
        QMessageBox box(this);
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Contour Generation Error"));
        box.setText(QStringLiteral("No valid exit point found for TOP method."));
        // Why the flow field has no valid flow, where it says so.
        const QString why = record->has("failure_reason") && record->kind("failure_reason") == RecordValue::Kind::Text
                                ? QString::fromStdString(record->text("failure_reason")) + QStringLiteral("\n\n")
                                : QString();
        box.setInformativeText(why + QStringLiteral("Contour generation cannot be completed.\n\nTIP:\n"
                                                    "• Reduce the exit Mach number\n"
                                                    "• Increase the max. wall angle\n"
                                                    "• Increase the Resolution"));
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        export_contour_button->setEnabled(false);
    }
    plot_widget->draw();
}

void MainWindow::append_report_text(const QString& text)
{
    QTextCursor cursor(eff_output->document());
    cursor.movePosition(QTextCursor::End);
    if (!eff_output->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(text);
}

void MainWindow::on_run_efficiency()
{
    ShownResult before = take_shown_result();
    plot_widget->clear();
    eff_output->clear();
    statusBar()->clearMessage();
    Parameters& store = parameters();
    store.set("Get_Cf_TIC", store_flag("TIC") ? 1 : 0);
    store.set("Get_Cf_TOP", store_flag("TOP") ? 1 : 0);
    // The request flags are set for this run only, whatever its outcome.
    struct ResetRequests {
        Parameters& store;
        ~ResetRequests()
        {
            store.set("Get_Cf_TIC", 0);
            store.set("Get_Cf_TOP", 0);
        }
    } reset{store};

    QString error;
    EfficiencyReport report;
    try {
        const std::optional<CalculationResult> result = dispatch::main(plot_widget->ax());
        // A TOP breakdown keeps its report lines; other failed or non-finite results are errors.
        if (result && !store_flag("Get_Cf_TOP")) validate_result(*result);
        const Record* record = result ? std::get_if<Record>(&*result) : nullptr;
        report = efficiency_report(record, store_flag("ideal"), store_flag("Get_Cf_TIC"), store_flag("Get_Cf_TOP"),
                                   store_flag("Boundary_Layer_displacement"));
        show_error_estimate(result);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    plot_widget->draw();
    if (!error.isEmpty()) {
        put_back(std::move(before));
        show_calculation_error(error);
        return;
    }
    if (!report.text.empty()) append_report_text(QString::fromStdString(report.text));
    export_eff_button->setEnabled(report.exportable);
}

// ---------------------------------------------------------------------------------------
// Project files

bool MainWindow::write_project_file(const QString& path)
{
    try {
        save_project_file(fs_path(path), parameters());
        return true;
    } catch (const std::exception& e) {
        QMessageBox::critical(this, QStringLiteral("Save failed"),
                              QStringLiteral("Could not save project: ") + QString::fromStdString(e.what()));
        return false;
    }
}

void MainWindow::save_project()
{
    if (current_project_file.isEmpty()) save_project_as();
    else write_project_file(current_project_file);
}

void MainWindow::save_project_as()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Vantorel Project"),
                                                      QStringLiteral("nozzle_project.json"),
                                                      QStringLiteral("Vantorel Project (*.json)"));
    if (!path.isEmpty()) save_project_as_to(path);
}

bool MainWindow::save_project_as_to(QString path)
{
    if (!path.endsWith(QLatin1String(".json"))) path += QLatin1String(".json");
    if (!write_project_file(path)) return false;
    current_project_file = path;
    return true;
}

void MainWindow::load_project()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Load Vantorel Project"), QDir::currentPath(),
                                                      QStringLiteral("Vantorel Project (*.json)"));
    if (!path.isEmpty()) load_project_from(path);
}

bool MainWindow::load_project_from(const QString& path)
{
    const auto refuse = [this](const std::exception& e) {
        QMessageBox::critical(this, QStringLiteral("Error"),
                              QStringLiteral("Could not load project: ") + QString::fromStdString(e.what()));
        return false;
    };
    ProjectData data;
    try {
        data = load_project_file(fs_path(path));
    } catch (const std::exception& e) {
        return refuse(e);
    }

    current_project_file = path;
    const QString method = QString::fromStdString(data.method);
    {
        const QSignalBlocker block(method_combo);
        method_combo->setCurrentText(method);
    }
    try {
        on_method_changed(method);
        apply_parameters(data, parameters());
        sync_ui_from_parameters();
    } catch (const std::exception& e) {
        return refuse(e);
    }
    statusBar()->showMessage(QStringLiteral("Project loaded: ") + path, 3000);
    return true;
}

void MainWindow::sync_ui_from_parameters()
{
    const Parameters& store = parameters();
    {
        const QSignalBlocker block(method_combo);
        method_combo->setCurrentText(store_flag("TIC") ? kTIC : store_flag("TOP") ? kTOP : kIdeal);
    }
    topflow_checkbox->setChecked(store_flag("TOPflow"));
    bl_checkbox->setChecked(store_flag("Boundary_Layer_displacement"));

    for (const auto& [key, row] : flow_widgets)
        if (store.has(key)) set_field_value_silently(row.field, store.get(key));
    for (const auto& [key, row] : tic_widgets) {
        if (!store.has(key)) continue;
        const Value value = store.get(key);
        set_field_value_silently(row.field, value);
        // The criterion's box shows whether the loaded criterion is in force.
        const bool active = value.number().value_or(0.0) != 0.0;
        const QSignalBlocker block(row.checkbox);
        row.checkbox->setChecked(active);
        row.field->setEnabled(active);
    }
    for (const PhysicsBlock& block : physics_checkboxes) {
        block.main->setChecked(store_flag(block.main_key.c_str()));
        block.point->setChecked(store_flag(block.point_key.c_str()));
    }
    if (rad_throat_widget) set_field_value_silently(rad_throat_widget, store.get("rad_throat"));
    if (rad_arc_widget) set_field_value_silently(rad_arc_widget, store.get("rad_arc"));

    // The rows that a method change builds from the store, and the remaining switches, show
    // the loaded values too.
    for (const auto& [key, field] : plot_option_widgets) set_field_value_silently(field, store.get(key));
    build_calc_params(current_method());
    for (int row = geometry_form->rowCount() - 1; row >= 0; --row) {
        QLayoutItem* label = geometry_form->itemAt(row, QFormLayout::LabelRole);
        const std::string key = label && label->widget() ? label->widget()->property("param_name").toString().toStdString()
                                                         : std::string();
        if (std::find(TOP_ANGLE_KEYS.begin(), TOP_ANGLE_KEYS.end(), key) != TOP_ANGLE_KEYS.end())
            geometry_form->removeRow(row);
    }
    if (current_method() == kTOP) add_top_angle_rows();
    if (opt_resolution_widget) set_field_value_silently(opt_resolution_widget, store.get("n_lines"));
    validate_bl_enablement();
}

// ---------------------------------------------------------------------------------------
// Exports

QString MainWindow::proposed_contour_name() const
{
    const bool bl = store_flag("Boundary_Layer_displacement");
    if (store_flag("ideal")) return QStringLiteral("Nozzle_Contour_Ideal");
    if (store_flag("TIC") && bl) return QStringLiteral("Nozzle_Contour_TIC_BL");
    if (store_flag("TIC")) return QStringLiteral("Nozzle_Contour_TIC");
    if (store_flag("TOP") && bl) return QStringLiteral("Nozzle_Contour_TOP_BL");
    if (store_flag("TOP")) return QStringLiteral("Nozzle_Contour_TOP");
    return QStringLiteral("Nozzle_Contour");
}

namespace {

// The record of the last contour run when it holds a wall; otherwise says why not.
const Record* exportable_contour(QWidget* parent, const std::optional<CalculationResult>& last_result)
{
    const Record* record = last_result ? std::get_if<Record>(&*last_result) : nullptr;
    if (!last_result || (record && record->size() == 0)) {
        QMessageBox::warning(parent, QStringLiteral("Export failed"),
                             QStringLiteral("No contour data available. Run a calculation first."));
        return nullptr;
    }
    if (!record || !has_wall(*record)) {
        QMessageBox::warning(parent, QStringLiteral("Export failed"), QStringLiteral("Contour data not found in result."));
        return nullptr;
    }
    return record;
}

}  // namespace

void MainWindow::export_contour_dxf()
{
    if (!exportable_contour(this, last_result)) return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export Nozzle Contour (DXF)"),
                                                      proposed_contour_name() + QStringLiteral(".dxf"),
                                                      QStringLiteral("DXF Files (*.dxf)"));
    if (!path.isEmpty()) export_contour_dxf_to(path);
}

void MainWindow::export_contour_dxf_to(QString path)
{
    const Record* record = exportable_contour(this, last_result);
    if (!record) return;
    if (!path.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive)) path += QLatin1String(".dxf");
    const Sequence& x = record->sequence("contour_x");
    const Sequence& y = record->sequence("contour_y");
    const std::size_t n = std::min(x.size(), y.size());
    try {
        write_contour_dxf(fs_path(path), std::span<const double>(x.data(), n), std::span<const double>(y.data(), n));
    } catch (const std::exception& e) {
        QMessageBox::critical(this, QStringLiteral("DXF Export Error"), QString::fromStdString(e.what()));
        return;
    }
    QMessageBox::information(this, QStringLiteral("Export successful"),
                             QStringLiteral("Contour exported to:\n") + path);
}

void MainWindow::export_efficiency_data()
{
    if (eff_output->toPlainText().trimmed().isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Export failed"), QStringLiteral("No efficiency data available to export."));
        return;
    }
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export Efficiency Data"),
                                                      QStringLiteral("Nozzle_Efficiency_Data.txt"),
                                                      QStringLiteral("Text Files (*.txt)"));
    if (!path.isEmpty()) export_efficiency_data_to(path);
}

void MainWindow::export_efficiency_data_to(QString path)
{
    const QString text = eff_output->toPlainText();
    if (text.trimmed().isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Export failed"), QStringLiteral("No efficiency data available to export."));
        return;
    }
    if (!path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) path += QLatin1String(".txt");
    try {
        write_file_atomically(fs_path(path), text.toUtf8().toStdString());
    } catch (const std::exception& e) {
        QMessageBox::critical(this, QStringLiteral("Export error"), QString::fromStdString(e.what()));
        return;
    }
    QMessageBox::information(this, QStringLiteral("Export successful"),
                             QStringLiteral("Efficiency data exported to:\n") + QFileInfo(path).absoluteFilePath());
}

}  // namespace vantorel
