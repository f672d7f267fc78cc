#include "ui/optimization_room.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <exception>

#include "io/parameters.h"
#include "io/validation.h"
#include "ui/input_errors.h"
#include "ui/optimization_worker.h"
#include "ui/plot_widget.h"
#include "ui/room_support.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"

namespace vantorel {

namespace {

QStringList form_keys(const QFormLayout* form)
{
    QStringList keys;
    for (int row = 0; row < form->rowCount(); ++row)
        if (form->itemAt(row, QFormLayout::LabelRole)) keys << QString::fromStdString(row_key(form, row));
    return keys;
}

// "Cancelled after N of M designs" for the record of a cancelled search, else none.
std::optional<QString> cancellation(const Record& record)
{
    if (!record.has("cancelled") || !record_flag(record, "cancelled")) return std::nullopt;
    return QStringLiteral("Cancelled after %1 of %2 designs")
        .arg(record.integer("designs_taken"))
        .arg(record.integer("designs_planned"));
}

}  // namespace

OptimizationRoom::OptimizationRoom(QWidget* parent) : QWidget(parent)
{
    // Left column: setup, run, progress, results.
    auto* left = new QWidget;
    auto* left_layout = new QVBoxLayout(left);
    auto* setup_box = new GroupBox(QStringLiteral("Optimization setup"));
    auto* setup = new QVBoxLayout(setup_box);

    auto* method_row = new QHBoxLayout;
    method_row->addWidget(new QLabel(QStringLiteral("Method:")));
    opt_method_combo_ = new QComboBox;
    opt_method_combo_->setFixedWidth(170);
    opt_method_combo_->addItems({QStringLiteral("TIC Optimization"), QStringLiteral("TOP Optimization")});
    connect(opt_method_combo_, &QComboBox::currentTextChanged, this, &OptimizationRoom::on_method_changed);
    method_row->addWidget(opt_method_combo_);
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
        flag_boxes_.emplace_back(box, key);
        row->addWidget(box);
        QWidget* info = make_info_label(QString(), param_tooltip(key));
        row->addWidget(info);
        row->addStretch();
        setup->addLayout(row);
    };
    flag_row("Include boundary layer", "include_blasius_boundary_layer", opt_blasius_checkbox_);
    flag_row("Summerfield criterion", "include_summerfield_criterion", opt_summerfield_checkbox_);
    flag_row("Re-centre on grid edge", "opt_recentre_on_edge", opt_recentre_checkbox_);

    opt_param_tabs_ = new QTabWidget;
    opt_general_tab_ = new QWidget;
    opt_general_form_ = new QFormLayout(opt_general_tab_);
    configure_form(opt_general_form_);
    opt_method_tab_ = new QWidget;
    opt_method_form_ = new QFormLayout(opt_method_tab_);
    configure_form(opt_method_form_);
    opt_param_tabs_->addTab(opt_general_tab_, QStringLiteral("General"));
    opt_param_tabs_->addTab(opt_method_tab_, QStringLiteral("Optimization variables"));
    build_general_params();
    build_method_params(QStringLiteral("TIC Optimization"));
    setup->addWidget(opt_param_tabs_);

    opt_start_button_ = new QPushButton(QStringLiteral("Run optimization"));
    connect(opt_start_button_, &QPushButton::clicked, this, &OptimizationRoom::on_run);
    setup->addWidget(opt_start_button_);
    setup->addSpacing(8);
    auto* progress_row = new QHBoxLayout;
    opt_progress_ = new QProgressBar;
    opt_progress_->setRange(0, 100);
    opt_progress_->setValue(0);
    opt_progress_->setAlignment(Qt::AlignCenter);
    opt_progress_->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid #aaa; border-radius: 4px; text-align: center; }"
                       "QProgressBar::chunk { background-color: #3CB371; border-radius: 3px; }"));
    progress_row->addWidget(opt_progress_);
    opt_cancel_button_ = new QPushButton(QStringLiteral("Cancel"));
    opt_cancel_button_->setObjectName(QStringLiteral("dangerButton"));
    opt_cancel_button_->setEnabled(false);
    connect(opt_cancel_button_, &QPushButton::clicked, this, &OptimizationRoom::on_cancel);
    progress_row->addWidget(opt_cancel_button_);
    setup->addLayout(progress_row);
    setup->addSpacing(4);
    opt_eta_label_ = new QLabel(QStringLiteral("Ready"));
    setup->addWidget(opt_eta_label_);
    setup->addSpacing(10);
    left_layout->addWidget(setup_box);
    left_layout->addStretch();

    auto* results_box = new GroupBox(QStringLiteral("Optimization results"));
    auto* results = new QVBoxLayout(results_box);
    opt_results_box_ = new QTextEdit;
    opt_results_box_->setReadOnly(true);
    opt_results_box_->setAcceptRichText(false);
    opt_results_box_->setMinimumHeight(140);
    results->addWidget(opt_results_box_);
    opt_apply_button_ = new QPushButton(QStringLiteral("Apply optimum"));
    opt_apply_button_->setToolTip(
        QStringLiteral("Put the optimum's exit Mach number and truncation (TIC) or wall angles (TOP) into the "
                       "contour calculation and compute its contour"));
    opt_apply_button_->setEnabled(false);
    connect(opt_apply_button_, &QPushButton::clicked, this, [this] {
        if (optimum_) emit apply_optimum(*optimum_);
    });
    results->addWidget(opt_apply_button_);
    left_layout->addWidget(results_box);

    // Right column: the design under evaluation and the history of thrust coefficients.
    auto* right = new QWidget;
    auto* right_layout = new QVBoxLayout(right);
    opt_plot_geom_ = new PlotWidget;
    opt_plot_cf_ = new PlotWidget;
    opt_plot_geom_->setMinimumHeight(220);
    opt_plot_cf_->setMinimumHeight(220);
    opt_toolbar_geom_ = new CustomToolbar(opt_plot_geom_, this);
    opt_toolbar_cf_ = new CustomToolbar(opt_plot_cf_, this);
    right_layout->addWidget(opt_toolbar_geom_, 0);
    right_layout->addWidget(opt_plot_geom_, 4);
    right_layout->addWidget(opt_toolbar_cf_, 0);
    right_layout->addWidget(opt_plot_cf_, 4);

    make_two_column_page(this, left, right);

    on_method_changed(QStringLiteral("TIC Optimization"));
}

OptimizationRoom::~OptimizationRoom()
{
    // The thread is a child of this page: destroyed while it runs, it would abort the program.
    stop_search();
}

void OptimizationRoom::build_general_params()
{
    const Parameters& store = parameters();
    auto row = [&](const char* key) {
        QWidget* field = make_widget(key, store.get(key));
        opt_general_form_->addRow(key_label(key, display_name(key)), field);
        return field;
    };
    row("n_lines");
    row("optimization_depth");
    row("optimization_resolution");
    auto* gap = new QWidget;
    gap->setFixedHeight(12);
    opt_general_form_->addRow(gap);
    opt_env_active_ = row("opt_geometric_envelope_active");
    opt_env_max_length_ = row("opt_geometric_envelope_max_length");
    opt_env_max_width_ = row("opt_geometric_envelope_max_width");
    // The switch writes its key first (its own connection), then the sizes follow it.
    on_field_changed(opt_env_active_, this, [this] { update_geometric_envelope_state(); });
    update_geometric_envelope_state();
}

QLayout* OptimizationRoom::make_compact_range(const std::string& key_from, const Value& val_from,
                                              const std::string& key_to, const Value& val_to)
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
    range_fields_[key_from] = from;
    range_fields_[key_to] = to;
    layout->addWidget(from);
    layout->addWidget(arrow);
    layout->addWidget(to);
    return layout;
}

void OptimizationRoom::build_method_params(const QString& method)
{
    while (opt_method_form_->rowCount() > 0) opt_method_form_->removeRow(0);
    range_fields_.clear();
    const Parameters& store = parameters();
    // A range's row carries the label of the quantity it spans, and the hint of the pair.
    auto range = [&](std::string_view name) {
        const RangePair& pair = range_pair(name);
        const std::string from = std::string(pair.pair) + "_from", to = std::string(pair.pair) + "_to";
        opt_method_form_->addRow(key_label(pair.pair, display_name(pair.quantity)),
                                 make_compact_range(from, store.get(from), to, store.get(to)));
    };
    // The ranges of the first level; later levels narrow (or re-centre) around the best design.
    range("Mach_distribution");
    if (method == QLatin1String("TIC Optimization")) {
        range("truncation_distribution");
    } else {
        range("theta_initial");
        range("theta_exit");
    }
}

void OptimizationRoom::set_method(const QString& text) { opt_method_combo_->setCurrentText(text); }

void OptimizationRoom::show_store_values()
{
    const Parameters& store = parameters();
    for (const auto& [box, key] : flag_boxes_) {
        const QSignalBlocker block(box);
        box->setChecked(store.get_bool(key));
    }
    for (int row = 0; row < opt_general_form_->rowCount(); ++row) {
        const std::string key = row_key(opt_general_form_, row);
        if (!key.empty()) set_field_value_silently(row_field(opt_general_form_, key), store.get(key));
    }
    update_geometric_envelope_state();
    const QString method = store.equals("optimize_TOP", 1) && !store.equals("optimize_TIC", 1)
                               ? QStringLiteral("TOP Optimization")
                               : QStringLiteral("TIC Optimization");
    {
        const QSignalBlocker block(opt_method_combo_);
        opt_method_combo_->setCurrentText(method);
    }
    // Writes the two switches of the method and builds its variable rows from the store.
    on_method_changed(method);
}

void OptimizationRoom::on_method_changed(const QString& text)
{
    parameters().set("optimize_TIC", text == QLatin1String("TIC Optimization") ? 1 : 0);
    parameters().set("optimize_TOP", text == QLatin1String("TOP Optimization") ? 1 : 0);
    build_method_params(text);
}

void OptimizationRoom::update_geometric_envelope_state()
{
    const bool on = parameters().get_bool("opt_geometric_envelope_active");
    opt_env_max_length_->setEnabled(on);
    opt_env_max_width_->setEnabled(on);
}

QWidget* OptimizationRoom::setting_field(std::string_view key) const { return row_field(opt_general_form_, key); }

QWidget* OptimizationRoom::input_field(std::string_view key) const
{
    if (QWidget* setting = setting_field(key)) return setting;
    const auto it = range_fields_.find(std::string(key));
    return it != range_fields_.end() ? it->second : nullptr;
}

bool OptimizationRoom::point_at(std::string_view key) { return refused_mark_.show(*opt_param_tabs_, input_field(key)); }

QStringList OptimizationRoom::setting_keys() const { return form_keys(opt_general_form_); }

QStringList OptimizationRoom::variable_keys() const { return form_keys(opt_method_form_); }

int OptimizationRoom::progress() const { return opt_progress_->value(); }

QString OptimizationRoom::status_text() const { return opt_eta_label_->text(); }

QString OptimizationRoom::summary_text() const { return opt_results_box_->toPlainText(); }

double OptimizationRoom::total_steps()
{
    const Parameters& store = parameters();
    const double n = store.get_real("optimization_resolution");
    const double d = store.get_real("optimization_depth");
    return store.equals("optimize_TIC", 1) ? d * n * n : d * n * n * n;
}

void OptimizationRoom::on_run()
{
    // Settings the search would refuse are told before a thread starts: in the window's words,
    // at the field that holds them.
    try {
        validate_search_inputs();
    } catch (const InputError& e) {
        show_refused_input(e);
        return;
    }
    double total = 0.0;
    try {
        total = total_steps();
    } catch (const std::exception&) {
        total = 0.0;  // unreadable settings: the search reports them and fails
    }
    run_clock_.start();
    // The worker runs the search (the calculation core's main_opt) on a thread of its own.
    worker_ = new OptimizationWorker(opt_plot_geom_->ax(), opt_plot_cf_->ax(), total);
    connect(worker_, &OptimizationWorker::progress, opt_progress_, &QProgressBar::setValue);
    connect(worker_, &OptimizationWorker::eta, this,
            [this](const QString& text) { opt_eta_label_->setText(QStringLiteral("Time to go: ") + text); });
    connect(worker_, &OptimizationWorker::finished, this, &OptimizationRoom::on_finished);
    run_on_own_thread(this, worker_, &OptimizationWorker::run, &OptimizationWorker::finished, opt_thread_);
    // The page shows the running search once the search has started: the progress bar repaints
    // at once, and that paint runs beside the search instead of before it.
    opt_start_button_->setEnabled(false);
    // The plots keep the last search until this one's first drawing replaces them (a fifth of a
    // second in, or at its end): painting them empty would take the GUI thread several
    // milliseconds while the search wants both cores.
    opt_results_box_->clear();
    opt_progress_->setValue(0);
    opt_eta_label_->setText(QStringLiteral("Time to go: --"));
    opt_cancel_button_->setEnabled(true);
    optimum_.reset();
    opt_apply_button_->setEnabled(false);
}

void OptimizationRoom::on_cancel()
{
    if (!worker_) return;
    worker_->cancel();
    opt_cancel_button_->setEnabled(false);
    opt_eta_label_->setText(QStringLiteral("Cancelling..."));
}

void OptimizationRoom::show_refused_input(const InputError& e)
{
    opt_progress_->setValue(0);
    opt_eta_label_->setText(QStringLiteral("Failed"));
    opt_results_box_->setPlainText(QStringLiteral("Optimization failed.\n") + refusal_text(e));
    // A gas, chamber or geometry key has its field on the contour page.
    if (!point_at(e.key())) emit input_refused(QString::fromStdString(e.key()));
}

void OptimizationRoom::on_finished(const std::optional<Record>& result, const QString& error)
{
    worker_ = nullptr;  // deleted later by its own connection
    opt_cancel_button_->setEnabled(false);
    opt_start_button_->setEnabled(true);
    // The progress bar repaints at once when its value changes (QProgressBar::setValue), and
    // with it everything else that changed: it is set last, so that one pass paints the plots
    // and the texts of the result.
    if (!result) {
        opt_plot_geom_->clear();
        opt_plot_cf_->clear();
        opt_eta_label_->setText(QStringLiteral("Failed"));
        // The reason helps the user more than the bare verdict.
        opt_results_box_->setPlainText(error.isEmpty() ? QStringLiteral("Optimization failed.")
                                                       : QStringLiteral("Optimization failed.\n") + error);
        opt_progress_->setValue(0);
        return;
    }
    // The plots show the search up to its last design, whatever ended it.
    opt_plot_geom_->show_pending();
    opt_plot_cf_->show_pending();
    optimum_ = optimum_inputs(*result);
    opt_apply_button_->setEnabled(optimum_.has_value());
    int percent = 100;
    if (const std::optional<QString> stop = cancellation(*result)) {
        // The progress bar stays where the search stopped.
        const auto planned = std::max<std::int64_t>(result->integer("designs_planned"), 1);
        percent = static_cast<int>(100 * result->integer("designs_taken") / planned);
        opt_eta_label_->setText(*stop);
        opt_results_box_->setPlainText(optimum_ ? summary(*result)
                                                : *stop + QStringLiteral(": no valid design so far."));
    } else {
        opt_eta_label_->setText(finished_in_text(static_cast<double>(run_clock_.elapsed()) / 1000.0));
        opt_results_box_->setPlainText(
            optimum_ ? summary(*result)
                     : QStringLiteral("The resulting thrust coefficients are too high or too low.\n"
                                      "Please check the chamber and flow properties.\n(Especially: ") +
                           display_name("massflow") + QStringLiteral(", ") + display_name("CC_P") +
                           QStringLiteral(" and the geometry)"));
    }
    opt_progress_->setValue(percent);
}

std::optional<OptimumInputs> OptimizationRoom::optimum_inputs(const Record& record)
{
    if (!record.has("Cf_max") || record.is_null("Cf_max")) return std::nullopt;
    const Value Mach(record.real("Ma_max"));
    if (record.has("truncation_max"))
        // The search cuts at a share of the ideal length: that criterion alone is in force.
        return OptimumInputs{METHOD_TIC,
                             {{"Mach_exit", Mach},
                              {"max_length_percent", Value(record.real("truncation_max"))},
                              {"max_length", Value(0)},
                              {"ER", Value(0)},
                              {"max_width", Value(0)},
                              {"exit_angle", Value(0)}}};
    return OptimumInputs{METHOD_TOP,
                         {{"Mach_exit", Mach},
                          {"theta_max_deg", Value(record.real("theta_initial_max"))},
                          {"theta_exit_deg", Value(record.real("theta_exit_max"))}}};
}

QString OptimizationRoom::summary(const Record& record)
{
    auto fixed = [&record](const char* name, int decimals) {
        if (!record.has(name) || record.is_null(name)) return QStringLiteral("—");
        return QString::number(record.real(name), 'f', decimals);
    };
    const Parameters& store = parameters();
    const QString method = record.has("method")              ? QString::fromStdString(record.text("method"))
                           : store.equals("optimize_TIC", 1) ? QStringLiteral("TIC")
                                                             : QStringLiteral("TOP");
    const bool boundary_layer = record.has("boundary_layer") ? record_flag(record, "boundary_layer")
                                                             : store.get_bool("include_blasius_boundary_layer");
    const std::optional<QString> stop = cancellation(record);
    QStringList lines{stop ? QStringLiteral("OPTIMIZATION RESULTS (best design so far: %1)").arg(stop->toLower())
                           : QStringLiteral("OPTIMIZATION RESULTS"),
                      QString(20, QChar('=')),
                      QString(),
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
          << QStringLiteral("Apply optimum puts these values into the contour calculation and computes its contour.");
    return lines.join('\n');
}

bool OptimizationRoom::search_running() const { return opt_thread_ && opt_thread_->isRunning(); }

void OptimizationRoom::stop_search()
{
    // The thread ends after the design it is evaluating; waiting for it means nothing is
    // destroyed under the search.
    if (!search_running()) return;
    if (worker_) worker_->cancel();
    opt_thread_->quit();
    opt_thread_->wait();
}

}  // namespace vantorel
