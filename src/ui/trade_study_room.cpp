/*
 * Runs a study over one or two design inputs and shows its designs as a landscape, a table and a
 * summary. on_start turns the fields into a SweepStudy and gives it to a worker on a thread of its
 * own; on_finished joins the returned rows with running_study_ into table_, and the plot, the
 * table view and the saved CSV are all made from that. Start stays disabled from on_start to
 * on_finished, so that there is one worker_ and one thread_ at a time. The destructor has to end a
 * running study before the page goes.
 */
#include "ui/trade_study_room.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>

#include "core/format.h"
#include "io/atomic_file.h"
#include "io/parameter_table.h"
#include "io/parameters.h"
#include "sweep/landscape_figure.h"
#include "ui/input_errors.h"
#include "ui/plot_widget.h"
#include "ui/room_support.h"
#include "ui/trade_study_worker.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"

namespace vantorel {

namespace {

// Only the text on display: the item's data is an empty string, and that is what the code tests
// for an unused axis.
const QString kNoKey = QStringLiteral("(none)");

struct MethodChoice {
    QString text;
    SweepMethod method;
};
// The combo box is filled in this order and its index is used to look up the method here, so the
// two must not be sorted or filtered apart.
const MethodChoice kMethods[] = {
    {QStringLiteral("Ideal contour"), SweepMethod::Ideal},
    {QStringLiteral("TIC"), SweepMethod::TIC},
    {QStringLiteral("TOP"), SweepMethod::TOP},
};

// The text a table cell shows for a number: empty where a failed design has none.
QStandardItem* number_item(double value)
{
    auto* item = new QStandardItem;
    if (std::isfinite(value)) item->setData(value, Qt::DisplayRole);  // sorted as a number
    item->setEditable(false);
    return item;
}

}  // namespace

// Built once and valid until the program ends, so callers may keep the reference. The order is
// that of the axis combo boxes. "Mach_exit" and "max_length_percent" have to stay in the list:
// build_axis_row looks them up as first choices, and a failed lookup would leave an axis with
// nothing selected.
const std::vector<const char*>& TradeStudyRoom::study_keys()
{
    // The design inputs a study is run over: the nozzle's own, then the chamber and gas (the
    // O/F with a propellant chosen on the Flow page), the geometry and the resolution.
    static const std::vector<const char*> keys = {"Mach_exit",
                                                  "max_length_percent",
                                                  "theta_max_deg",
                                                  "theta_exit_deg",
                                                  "ER",
                                                  "max_length",
                                                  "max_width",
                                                  "CC_P",
                                                  "propellant_OF",
                                                  "Env_P",
                                                  "CC_T",
                                                  "gamma",
                                                  "R_spec",
                                                  "rad_throat",
                                                  "rad_arc",
                                                  "n_lines"};
    return keys;
}

TradeStudyRoom::TradeStudyRoom(QWidget* parent) : QWidget(parent)
{
    auto* left = new QWidget;
    auto* left_layout = new QVBoxLayout(left);
    auto* setup_box = new GroupBox(QStringLiteral("Trade study setup"));
    auto* setup = new QVBoxLayout(setup_box);
    auto* form = new QFormLayout;
    configure_form(form);
    form->addRow(QStringLiteral("Axis 1 (x):"), build_axis_row(0));
    form->addRow(QStringLiteral("Axis 2 (y):"), build_axis_row(1));
    method_combo_ = new QComboBox;
    for (const MethodChoice& m : kMethods) method_combo_->addItem(m.text);
    // Index 1 of kMethods, the TIC contour.
    method_combo_->setCurrentIndex(1);
    form->addRow(QStringLiteral("Method:"), method_combo_);
    boundary_layer_box_ = new QCheckBox(QStringLiteral("Include boundary layer"));
    boundary_layer_box_->setChecked(parameters().get_bool("include_blasius_boundary_layer"));
    form->addRow(QString(), boundary_layer_box_);
    column_combo_ = new QComboBox;
    for (const std::string& c : sweep_result_columns())
        column_combo_->addItem(QString::fromStdString(landscape_axis_label(c)), QString::fromStdString(c));
    // findData gives -1 when there is no such column, and max then picks the first one. The choice
    // is made before the signal is connected, so show_landscape is not called while the plot and
    // the message box do not exist yet.
    column_combo_->setCurrentIndex(std::max(0, column_combo_->findData(QStringLiteral("Cf"))));
    // Another column is drawn from the rows at hand: no new run.
    connect(column_combo_, &QComboBox::currentIndexChanged, this, [this] { show_landscape(); });
    form->addRow(QStringLiteral("Colour by:"), column_combo_);
    setup->addLayout(form);

    start_button_ = new QPushButton(QStringLiteral("Start trade study"));
    connect(start_button_, &QPushButton::clicked, this, &TradeStudyRoom::on_start);
    setup->addWidget(start_button_);
    auto* progress_row = new QHBoxLayout;
    progress_ = new QProgressBar;
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setAlignment(Qt::AlignCenter);
    progress_row->addWidget(progress_);
    cancel_button_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_button_->setObjectName(QStringLiteral("dangerButton"));
    cancel_button_->setEnabled(false);
    connect(cancel_button_, &QPushButton::clicked, this, &TradeStudyRoom::on_cancel);
    progress_row->addWidget(cancel_button_);
    setup->addLayout(progress_row);
    eta_label_ = new QLabel(QStringLiteral("Ready"));
    setup->addWidget(eta_label_);
    left_layout->addWidget(setup_box);

    auto* results_box = new GroupBox(QStringLiteral("Trade study results"));
    auto* results = new QVBoxLayout(results_box);
    message_box_ = new QTextEdit;
    message_box_->setReadOnly(true);
    message_box_->setAcceptRichText(false);
    message_box_->setMinimumHeight(100);
    results->addWidget(message_box_);
    save_button_ = new QPushButton(QStringLiteral("Save table…"));
    save_button_->setEnabled(false);
    connect(save_button_, &QPushButton::clicked, this, &TradeStudyRoom::save_table_interactively);
    results->addWidget(save_button_);
    left_layout->addWidget(results_box);
    left_layout->addStretch();

    auto* right = new QWidget;
    auto* right_layout = new QVBoxLayout(right);
    plot_ = new PlotWidget;
    plot_->setMinimumHeight(260);
    toolbar_ = new CustomToolbar(plot_, this);
    right_layout->addWidget(toolbar_, 0);
    right_layout->addWidget(plot_, 3);
    // A view does not take ownership of its model, so the page is made the parent.
    table_model_ = new QStandardItemModel(this);
    table_view_ = new QTableView;
    table_view_->setModel(table_model_);
    // A click on a header reorders the items of table_model_ only; table_, from which the
    // landscape and the CSV are made, keeps its row order.
    table_view_->setSortingEnabled(true);
    table_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_view_->verticalHeader()->setVisible(false);
    right_layout->addWidget(table_view_, 2);

    // Gives this page its layout and takes both columns into it; until here `left` and `right`
    // have no parent.
    make_two_column_page(this, left, right);
}

TradeStudyRoom::~TradeStudyRoom()
{
    // The thread is a child of this page: destroyed while it runs, it would abort the program.
    stop_study();
}

// Creates the fields of one axis and stores them in axes_[axis], where propose_range and
// study_from_fields find them. `axis` counts from 0, while the texts shown to the user count from
// 1.
QWidget* TradeStudyRoom::build_axis_row(int axis)
{
    AxisFields& f = axes_[axis];
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    f.key = new QComboBox;
    // Only the second axis can be left out, so a study has at least one.
    if (axis == 1) f.key->addItem(kNoKey, QString());
    for (const char* key : study_keys()) f.key->addItem(display_name(key), QString::fromLatin1(key));
    // The ends are free text without a validator; study_from_fields parses and checks them when
    // the study starts.
    f.from = new QLineEdit;
    f.to = new QLineEdit;
    f.count = new QSpinBox;
    // A count of 1 can be entered but is refused at the start with a message that gives the
    // reason.
    f.count->setRange(1, 10000);
    f.count->setValue(5);
    for (QLineEdit* end : {f.from, f.to}) end->setMaximumWidth(90);
    layout->addWidget(f.key, 1);
    layout->addWidget(new QLabel(QStringLiteral("from")));
    layout->addWidget(f.from);
    layout->addWidget(new QLabel(QStringLiteral("to")));
    layout->addWidget(f.to);
    layout->addWidget(new QLabel(QStringLiteral("count")));
    layout->addWidget(f.count);
    // A study starts over the exit Mach number and the truncation, around the store's design.
    f.key->setCurrentIndex(f.key->findData(QString::fromLatin1(axis == 0 ? "Mach_exit" : "max_length_percent")));
    // Called by hand for the first choice, since the signal is connected only afterwards. The
    // range fields must exist by now, because propose_range writes to them.
    propose_range(axis);
    connect(f.key, &QComboBox::currentIndexChanged, this, [this, axis] { propose_range(axis); });
    return row;
}

// Overwrites the ends the user typed on both axes with fresh proposals; the chosen keys and the
// counts stay.
void TradeStudyRoom::show_store_values()
{
    boundary_layer_box_->setChecked(parameters().get_bool("include_blasius_boundary_layer"));
    for (int axis = 0; axis < 2; ++axis) propose_range(axis);
}

void TradeStudyRoom::propose_range(int axis)
{
    const AxisFields& f = axes_[axis];
    const std::string key = f.key->currentData().toString().toStdString();
    const bool used = !key.empty();
    // An axis without a key has its fields disabled, but they keep their last texts.
    for (QWidget* field : std::initializer_list<QWidget*>{f.from, f.to, f.count}) field->setEnabled(used);
    if (!used) return;
    // The usual span of the nozzle's own inputs (a truncation criterion of 0 is unused, so the
    // store's value says nothing); otherwise from 80 % to 120 % of the store's value, inside
    // what the key accepts.
    struct Span {
        std::string_view key;
        double lower, upper;
    };
    static constexpr Span kUsualSpans[] = {{"Mach_exit", 3.0, 5.0},
                                           {"max_length_percent", 60.0, 100.0},
                                           {"theta_max_deg", 25.0, 40.0},
                                           {"theta_exit_deg", 0.0, 10.0}};
    const auto usual =
        std::find_if(std::begin(kUsualSpans), std::end(kUsualSpans), [&](const Span& s) { return s.key == key; });
    double lower = 0.0, upper = 0.0;
    if (usual != std::end(kUsualSpans)) {
        lower = usual->lower, upper = usual->upper;
    } else {
        // A key that the store does not know, or whose value is no number, gives 0 and so a range
        // from 0 to 0, which study_from_fields refuses until the user edits it.
        const double v = store_value_or_zero(key).number().value_or(0.0);
        lower = 0.8 * v, upper = 1.2 * v;
        if (const ParameterRow* row = find_parameter_row(key); row && row->range.checked()) {
            // An end outside the accepted range falls back to the store's value itself. For a
            // value of 50 the proposal is 40 to 60; if 60 is not accepted it becomes 40 to 50.
            if (!row->range.accepts(upper)) upper = v;
            if (!row->range.accepts(lower)) lower = v;
        }
    }
    f.from->setText(QString::fromStdString(format_general(lower)));
    f.to->setText(QString::fromStdString(format_general(upper)));
}

// Checks the axes in order and stops at the first field that is not accepted, so one message is
// shown at a time. An empty result means that the reason is already on the page. Exceptions from
// the calls made here are left to on_start.
std::optional<SweepStudy> TradeStudyRoom::study_from_fields()
{
    SweepStudy study;
    study.base = sweep_base_of(parameters());
    // The index is -1 when nothing is selected; max keeps the lookup inside the table.
    study.method = kMethods[std::max(0, method_combo_->currentIndex())].method;
    study.boundary_layer = boundary_layer_box_->isChecked();
    // Shows the reason, marks the field and returns nullopt, so that a check can refuse and leave
    // the function in one statement.
    const auto refuse = [this](QWidget* field, const QString& text) {
        message_box_->setPlainText(QStringLiteral("Trade study not started.\n") + text);
        eta_label_->setText(QStringLiteral("Failed"));
        mark_refused(field);
        return std::nullopt;
    };
    for (int axis = 0; axis < 2; ++axis) {
        const AxisFields& f = axes_[axis];
        const std::string key = f.key->currentData().toString().toStdString();
        // A skipped axis adds nothing to study.axes, which leaves a study over one key.
        if (key.empty()) continue;
        const QString name = display_name(key) + QStringLiteral(" (axis %1)").arg(axis + 1);
        // The second axis is compared with the first one's combo box; the check is needed only
        // here because an unused second axis was skipped above.
        if (axis == 1 && key == axes_[0].key->currentData().toString().toStdString())
            return refuse(f.key, name + QStringLiteral(" is not accepted: it is varied by axis 1 already. (") +
                                     QString::fromStdString(key) + QStringLiteral(")"));
        double ends[2] = {0.0, 0.0};
        for (int e = 0; e < 2; ++e) {
            QLineEdit* field = e == 0 ? f.from : f.to;
            const QString end = e == 0 ? QStringLiteral(", from") : QStringLiteral(", to");
            bool ok = false;
            // Reads a comma as the decimal point whatever the system's language: "3,5" gives 3.5.
            // A comma never groups thousands, so "1,000" gives 1, and "1.000,5" is refused because
            // it ends up with two points. The field keeps the text as typed.
            ends[e] = QLocale::c().toDouble(field->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
            // The finite test is needed besides `ok`, because "inf" and "nan" parse as numbers.
            if (!ok || !std::isfinite(ends[e]))
                return refuse(field, name + end + QStringLiteral(" = ") + field->text() +
                                         QStringLiteral(" is not accepted: it must be a number. (") +
                                         QString::fromStdString(key) + QStringLiteral(")"));
            if (const ParameterRow* row = find_parameter_row(key); row && !row->range.accepts(ends[e]))
                return refuse(field,
                              name + end + QStringLiteral(" = ") + QString::fromStdString(format_general(ends[e])) +
                                  QStringLiteral(" is not accepted: ") + QString::fromStdString(row->range.in_words()) +
                                  QStringLiteral(". (") + QString::fromStdString(key) + QStringLiteral(")"));
        }
        if (f.count->value() < 2)
            return refuse(f.count, name +
                                       QStringLiteral(", count = %1 is not accepted: it must be a whole number of 2 "
                                                      "or more (a study varies the key). (")
                                           .arg(f.count->value()) +
                                       QString::fromStdString(key) + QStringLiteral(")"));
        // Only equal ends are refused; an axis may run downwards, such as from 5 to 3.
        if (ends[0] == ends[1])
            return refuse(f.to, name + QStringLiteral(", to = ") + f.to->text() +
                                    QStringLiteral(" is not accepted: it must differ from where the axis starts. (") +
                                    QString::fromStdString(key) + QStringLiteral(")"));
        // Spread as the headless entry spreads KEY=FROM:TO:COUNT.
        study.axes.push_back(linear_sweep_axis(key, ends[0], ends[1], f.count->value()));
    }
    return study;
}

int TradeStudyRoom::progress() const { return progress_->value(); }

QString TradeStudyRoom::status_text() const { return eta_label_->text(); }

QString TradeStudyRoom::message_text() const { return message_box_->toPlainText(); }

// False before the first study, when there is no thread yet, and also once the thread has ended
// but is not deleted.
bool TradeStudyRoom::study_running() const { return thread_ && thread_->isRunning(); }

// Blocks the calling thread until the study's thread has ended; without a running study it does
// nothing.
void TradeStudyRoom::stop_study()
{
    if (!study_running()) return;
    // The order matters: the worker occupies its thread's event loop while it runs, so quit takes
    // effect only after run has returned, and cancel asks it to return early. worker_ is null if
    // on_finished was already handled while the thread was still ending.
    if (worker_) worker_->cancel();
    thread_->quit();
    thread_->wait();
}

void TradeStudyRoom::on_start()
{
    std::optional<SweepStudy> study;
    try {
        study = study_from_fields();
    } catch (const std::exception& e) {
        // An exception while the study is put together is reported like a refusal, but no field is
        // marked, as it is not known which one caused it.
        message_box_->setPlainText(QStringLiteral("Trade study not started.\n") + QString::fromUtf8(e.what()));
        eta_label_->setText(QStringLiteral("Failed"));
        return;
    }
    if (!study) return;
    // Kept because the fields stay editable during the run: the result has to be described by the
    // study that was started, not by what the fields hold at the end.
    running_study_ = study;
    start_button_->setEnabled(false);
    cancel_button_->setEnabled(true);
    save_button_->setEnabled(false);
    progress_->setValue(0);
    eta_label_->setText(QStringLiteral("Time to go: --"));
    message_box_->setPlainText(QStringLiteral("%1 designs under way…").arg(study->design_count()));
    // The old result goes at once. While table_ is empty show_landscape returns early, so choosing
    // another colour column during the run does not overwrite the message.
    table_.reset();
    table_model_->clear();
    plot_->clear();
    run_clock_.start();

    // Made without a parent, because Qt does not move an object that has one to another thread.
    worker_ = new TradeStudyWorker(*study);
    // The worker emits from its own thread, so these signals are queued and the widgets are
    // touched on the GUI thread only.
    connect(worker_, &TradeStudyWorker::progress, progress_, &QProgressBar::setValue);
    connect(worker_, &TradeStudyWorker::eta, this,
            [this](const QString& text) { eta_label_->setText(QStringLiteral("Time to go: ") + text); });
    // Has to come before run_on_own_thread, which starts the thread: a signal emitted before it is
    // connected is lost.
    connect(worker_, &TradeStudyWorker::finished, this, &TradeStudyRoom::on_finished);
    run_on_own_thread(this, worker_, &TradeStudyWorker::run, &TradeStudyWorker::finished, thread_);
}

void TradeStudyRoom::on_cancel()
{
    if (!worker_) return;
    // Only a request: the run ends through on_finished with `cancelled` set, and until then Start
    // stays disabled. The Cancel button goes off below so that it is pressed once.
    worker_->cancel();
    cancel_button_->setEnabled(false);
    eta_label_->setText(QStringLiteral("Cancelling..."));
}

void TradeStudyRoom::on_finished(const std::vector<SweepRow>& rows, bool cancelled, const QString& error)
{
    worker_ = nullptr;  // deleted later by its own connection
    cancel_button_->setEnabled(false);
    start_button_->setEnabled(true);
    // After an error table_ stays empty, as on_start left it, and saving stays disabled.
    if (!error.isEmpty()) {
        progress_->setValue(0);
        eta_label_->setText(QStringLiteral("Failed"));
        message_box_->setPlainText(QStringLiteral("Trade study failed.\n") + error);
        return;
    }
    const std::size_t planned = running_study_ ? running_study_->design_count() : rows.size();
    SweepTable table;
    table.comment = sweep_comment(*running_study_);
    for (const SweepAxis& axis : running_study_->axes) table.axis_keys.push_back(axis.key);
    table.rows = rows;
    table_ = std::move(table);
    if (cancelled) {
        // A cancelled run shows the share it reached in whole percent, rounded down: 7 of 25
        // designs give 28, 1 of 3 gives 33.
        progress_->setValue(planned > 0 ? static_cast<int>(100 * rows.size() / planned) : 0);
        eta_label_->setText(QStringLiteral("Cancelled after %1 of %2 designs").arg(rows.size()).arg(planned));
    } else {
        progress_->setValue(100);
        eta_label_->setText(finished_in_text(static_cast<double>(run_clock_.elapsed()) / 1000.0));
    }
    // The designs evaluated before a cancel can be saved too; only a result without rows cannot.
    save_button_->setEnabled(!rows.empty());
    fill_table();
    show_landscape();
}

// Redraws the plot and rewrites the message from table_ alone, after a study and after each change
// of the colour column. Without a result it leaves the page as it is.
void TradeStudyRoom::show_landscape()
{
    if (!table_) return;
    std::size_t failed = 0;
    for (const SweepRow& row : table_->rows) failed += row.failed() ? 1 : 0;
    QString text = QStringLiteral("%1 designs, %2 failed.").arg(table_->rows.size()).arg(failed);
    // Happens when a study is cancelled before its first design is done.
    if (table_->rows.empty()) {
        plot_->clear();
        message_box_->setPlainText(text + QStringLiteral("\nNo design was evaluated."));
        return;
    }
    LandscapeOptions options;
    options.column = column_combo_->currentData().toString().toStdString();
    try {
        draw_landscape(plot_->ax(), *table_, options);
    } catch (const std::exception& e) {
        // A failed drawing leaves an empty plot and adds the reason to the text; the optimum is
        // still looked up and reported below.
        plot_->clear();
        text += QStringLiteral("\nThe landscape cannot be drawn: ") + QString::fromUtf8(e.what());
    }
    plot_->draw();
    // The optimum as the landscape marks it: the best of the designs that pass both verdicts, by
    // the figure of merit shown (Cf for any other column).
    if (const SweepRow* best = sweep_optimum(*table_, optimum_measure(options.column))) {
        QStringList at;
        // varied[k] is the value of axis_keys[k], so both must keep the order of the study's axes.
        for (std::size_t k = 0; k < table_->axis_keys.size(); ++k)
            at << display_name(table_->axis_keys[k]) + QStringLiteral(" = ") +
                      QString::fromStdString(format_general(best->varied[k]));
        text += QStringLiteral("\nOptimum: Cf %1, Isp %2 s at ").arg(best->Cf, 0, 'f', 4).arg(best->Isp_s, 0, 'f', 1) +
                at.join(QStringLiteral(", "));
    } else {
        text += QStringLiteral("\nNo design meets the Summerfield criterion and the envelope.");
    }
    message_box_->setPlainText(text);
}

void TradeStudyRoom::fill_table()
{
    // Clearing a QStandardItemModel removes its header labels as well, so they are set again for
    // each result.
    table_model_->clear();
    if (!table_) return;
    QStringList headers{QStringLiteral("index")};
    for (const std::string& key : table_->axis_keys) headers << QString::fromStdString(key);
    const std::vector<std::string> columns = sweep_result_columns();
    for (const std::string& c : columns) headers << QString::fromStdString(c);
    headers << QStringLiteral("error");
    table_model_->setHorizontalHeaderLabels(headers);
    for (const SweepRow& row : table_->rows) {
        // The items must follow the order of the headers above: index, axis values, result
        // columns, error. A study over two keys thus has 2 cells between the index and the first
        // result column.
        QList<QStandardItem*> items{number_item(static_cast<double>(row.index))};
        for (double v : row.varied) items << number_item(v);
        for (const std::string& c : columns) items << number_item(sweep_value(*table_, row, c));
        auto* error = new QStandardItem(QString::fromStdString(row.error));
        error->setEditable(false);
        items << error;
        // The model takes ownership of the items.
        table_model_->appendRow(items);
    }
    table_view_->resizeColumnsToContents();
}

// Returns true only after the file was written. Without a result it returns false silently; a
// failed write is shown in a dialog first.
bool TradeStudyRoom::save_table(const std::filesystem::path& path)
{
    if (!table_) return false;
    try {
        write_file_atomically(path, sweep_csv_text(*table_));
        return true;
    } catch (const std::exception& e) {
        QMessageBox::warning(this, QStringLiteral("Save failed"), QString::fromUtf8(e.what()));
        return false;
    }
}

void TradeStudyRoom::save_table_interactively()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save trade study table"), QStringLiteral("trade_study.csv"),
                                     QStringLiteral("CSV files (*.csv);;All files (*)"));
    // The path is empty when the user closed the dialog without a choice.
    if (path.isEmpty()) return;
    // The return value can be ignored, because save_table has told the user of a failure itself.
    save_table(fs_path(path));
}

}  // namespace vantorel
