/*
 * Builds the page on which one nozzle contour is set up, computed, shown and exported. The widgets
 * write their choices to the shared parameter store, and the runs read the store, draw into the
 * plot and fill the table or the report. Each run keeps a copy of the inputs it read;
 * update_staleness compares the copies with the store to mark results out of date and to enable
 * the exports. A contour run and an efficiency run have separate copies, as only the contour run
 * replaces the wall that can be exported. A run that throws puts back what was shown before.
 */
#include "ui/contour_room.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <span>

#include "app/result_summary.h"
#include "cad/cad_export.h"
#include "contours/profile.h"
#include "core/record.h"
#include "figures/wall_figures.h"
#include "io/atomic_file.h"
#include "io/design_from_store.h"
#include "io/dxf.h"
#include "io/efficiency_report.h"
#include "io/error_estimate_text.h"
#include "io/flow_profiles.h"
#include "io/parameter_table.h"
#include "io/parameters.h"
#include "io/provenance.h"
#include "io/stl.h"
#include "io/validation.h"
#include "io/wall_csv.h"
#include "ui/export_dialog.h"
#include "ui/input_errors.h"
#include "ui/parameter_tabs.h"
#include "ui/plot_widget.h"
#include "ui/room_support.h"
#include "ui/store_watch.h"
#include "ui/widgets.h"

namespace vantorel {

namespace {

// Tooltip of the boundary-layer box while validate_bl_enablement keeps it disabled.
const char* const kBoundaryLayerHint =
    "Please provide valid 'mu_0', 'S' (> 0) and 'T_ref' to enable Boundary Layer calculation.";

// The wall of a contour record, when it holds both coordinate sequences.
bool has_wall(const Record& record)
{
    // Presence is tested before the kind, so kind() is asked only about keys the record holds.
    return record.has("contour_x") && record.has("contour_y") &&
           record.kind("contour_x") == RecordValue::Kind::Sequence &&
           record.kind("contour_y") == RecordValue::Kind::Sequence;
}

// A splitter that puts its panes side by side when it is at least `wide` pixels wide, and one
// above the other when it is narrower.
class AdaptiveSplitter : public QSplitter {
public:
    // Starts side by side; the first resize event then picks the orientation for the real width.
    explicit AdaptiveSplitter(int wide) : QSplitter(Qt::Horizontal), wide_(wide) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // With a limit of 900, a width of 900 stays side by side and 899 stacks the panes.
        const Qt::Orientation wanted = event->size().width() >= wide_ ? Qt::Horizontal : Qt::Vertical;
        // The orientation changes before the base class handles the event, so the panes are laid
        // out for the new size in the new direction. The test leaves the splitter alone on the
        // many resizes that do not cross the limit.
        if (orientation() != wanted) setOrientation(wanted);
        QSplitter::resizeEvent(event);
    }

private:
    int wide_;
};

// The TOP flow field's breakdown: a record of flags and a reason, not a wall to use.
bool top_breakdown(const Record& record)
{
    // Either flag is enough. Callers ask this before they treat a record as a wall, since a
    // breakdown must not be validated, tabulated or exported like one.
    return record_flag(record, "Error_no_exit_point") || record_flag(record, "Error_too_high_mach");
}

}  // namespace

// Creates the widgets first, then connects the method combo box, sets the starting method and last
// connects the store watch. The order matters because the handlers use widgets from all over the
// page, such as the tabs, the check boxes and the export buttons.
ContourRoom::ContourRoom(QMainWindow& window, QWidget* parent) : QWidget(parent), window_(window)
{
    // Inputs: method, options, parameters and the two runs.
    auto* inputs = new QWidget;
    auto* input_layout = new QVBoxLayout(inputs);

    auto* generation_box = new GroupBox(QStringLiteral("Contour design"));
    auto* generation = new QVBoxLayout(generation_box);
    auto* method_row = new QHBoxLayout;
    method_row->addWidget(new QLabel(QStringLiteral("Method:")));
    method_combo_ = new QComboBox;
    method_combo_->setFixedWidth(INPUT_WIDTH + 40);
    // Filling the empty box already selects its first entry. The box is not yet connected, so
    // on_method_changed does not run before the widgets it uses exist.
    method_combo_->addItems({METHOD_IDEAL, METHOD_TIC, METHOD_TOP});
    method_row->addWidget(method_combo_);
    method_row->addStretch();
    generation->addLayout(method_row);

    topflow_checkbox_ = new QCheckBox(QStringLiteral("Include flow field calculation"));
    connect(topflow_checkbox_, &QCheckBox::toggled, this, &ContourRoom::on_topflow_toggled);
    generation->addWidget(topflow_checkbox_);
    bl_checkbox_ = new QCheckBox(QStringLiteral("Include boundary-layer displacement"));
    connect(bl_checkbox_, &QCheckBox::toggled, this, &ContourRoom::on_boundary_layer_toggled);
    generation->addWidget(bl_checkbox_);

    param_tabs_ = new ParameterTabs;
    connect(param_tabs_, &ParameterTabs::viscosity_edited, this, &ContourRoom::validate_bl_enablement);
    generation->addWidget(param_tabs_, 1);
    input_layout->addWidget(generation_box, 1);

    auto* run_row = new QHBoxLayout;
    start_button_ = new QPushButton(QStringLiteral("Generate contour"));
    start_button_->setToolTip(
        QStringLiteral("Compute and draw the contour of the chosen method (F5, or Return in a field)"));
    // Connected without an argument: the run takes its method and options from the page and the
    // store at the moment of the click.
    connect(start_button_, &QPushButton::clicked, this, &ContourRoom::run_contour);
    run_row->addWidget(start_button_);
    run_eff_button_ = new QPushButton(QStringLiteral("Run efficiency calculation"));
    run_eff_button_->setToolTip(QStringLiteral("Evaluate thrust, Cf, Isp and losses of the TIC or TOP contour"));
    connect(run_eff_button_, &QPushButton::clicked, this, &ContourRoom::run_efficiency);
    run_row->addWidget(run_eff_button_);
    input_layout->addLayout(run_row);

    // Outputs: the plot with its tools above, the results table and the report below.
    auto* outputs = new QWidget;
    auto* output_layout = new QVBoxLayout(outputs);
    output_layout->setContentsMargins(0, 0, 0, 0);
    stale_banner_ = new QLabel;
    // The style sheet below selects the label by this name, so the two must match.
    stale_banner_->setObjectName(QStringLiteral("staleBanner"));
    stale_banner_->setWordWrap(true);
    stale_banner_->setStyleSheet(
        QStringLiteral("QLabel#staleBanner { background: #fff3cd; color: #664d03; border: 1px solid #e0c36a;"
                       " padding: 4px; }"));
    stale_banner_->hide();
    output_layout->addWidget(stale_banner_);

    auto* plot_pane = new QWidget;
    plot_pane->setMinimumWidth(420);  // room for the figure's title
    auto* plot_layout = new QVBoxLayout(plot_pane);
    plot_layout->setContentsMargins(0, 0, 0, 0);
    plot_tabs_ = new QTabWidget;
    auto* contour_page = new QWidget;
    auto* contour_layout = new QVBoxLayout(contour_page);
    contour_layout->setContentsMargins(0, 0, 0, 0);
    plot_widget_ = new PlotWidget;
    plot_widget_->setMinimumHeight(240);
    // The toolbar acts on the plot passed to it, so it is created after the plot although it
    // stands above it.
    plot_toolbar_ = new CustomToolbar(plot_widget_, this);
    contour_layout->addWidget(plot_toolbar_);
    contour_layout->addWidget(plot_widget_, 1);
    plot_tabs_->addTab(contour_page, QStringLiteral("Contour"));

    // The flow along the wall (above) and across the exit plane (below): four small plots, each
    // with its own tools, as a figure shows one plot.
    auto* flow_page = new QWidget;
    auto* flow_grid = new QGridLayout(flow_page);
    flow_grid->setContentsMargins(0, 0, 0, 0);
    flow_grid->setSpacing(4);
    // Index i goes to row i / 2 and column i % 2, so 0 and 1 form the upper row and 2 and 3 the
    // lower one. show_flow_plots unpacks the array in the same order: wall Mach number, wall
    // pressure, exit Mach number, exit angle.
    for (std::size_t i = 0; i < flow_plots_.size(); ++i) {
        auto* cell = new QWidget;
        auto* cell_layout = new QVBoxLayout(cell);
        cell_layout->setContentsMargins(0, 0, 0, 0);
        cell_layout->setSpacing(0);
        flow_plots_[i] = new PlotWidget;
        flow_plots_[i]->setMinimumSize(200, 110);
        cell_layout->addWidget(new CustomToolbar(flow_plots_[i], cell));
        cell_layout->addWidget(flow_plots_[i], 1);
        flow_grid->addWidget(cell, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    plot_tabs_->addTab(flow_page, QStringLiteral("Wall and exit plane"));
    plot_layout->addWidget(plot_tabs_, 1);

    output_tabs_ = new QTabWidget;
    auto* results_page = new QWidget;
    auto* results_layout = new QVBoxLayout(results_page);
    results_heading_label_ = new QLabel(QStringLiteral("Results: none yet"));
    results_layout->addWidget(results_heading_label_);
    results_table_ = new QTableWidget(0, 3);
    results_table_->setHorizontalHeaderLabels(
        {QStringLiteral("Quantity"), QStringLiteral("Value"), QStringLiteral("Unit")});
    results_table_->verticalHeader()->hide();
    results_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all columns, which would otherwise set the first one back; the
    // quantity names take the width the other two columns leave.
    results_table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    results_table_->verticalHeader()->setDefaultSectionSize(results_table_->fontMetrics().height() + 6);
    results_table_->setWordWrap(false);
    results_layout->addWidget(results_table_, 1);
    auto* results_buttons = new QHBoxLayout;
    results_buttons->addStretch();
    copy_results_button_ = new QPushButton(QStringLiteral("Copy table"));
    // Disabled until show_result_rows has rows to offer.
    copy_results_button_->setEnabled(false);
    connect(copy_results_button_, &QPushButton::clicked, this, &ContourRoom::copy_results);
    results_buttons->addWidget(copy_results_button_);
    export_results_button_ = new QPushButton(QStringLiteral("Export table (CSV)…"));
    export_results_button_->setEnabled(false);
    connect(export_results_button_, &QPushButton::clicked, this, &ContourRoom::export_results_csv);
    results_buttons->addWidget(export_results_button_);
    results_layout->addLayout(results_buttons);
    output_tabs_->addTab(results_page, QStringLiteral("Results"));

    auto* report_page = new QWidget;
    auto* report_layout = new QVBoxLayout(report_page);
    eff_output_ = new QTextEdit;
    eff_output_->setReadOnly(true);
    eff_output_->setAcceptRichText(false);
    // Lines are not wrapped, as the report's columns line up only in unbroken lines of a
    // fixed-width font.
    eff_output_->setLineWrapMode(QTextEdit::NoWrap);
    eff_output_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    eff_output_->setPlaceholderText(QStringLiteral("The efficiency report of a TIC or TOP contour appears here."));
    report_layout->addWidget(eff_output_, 1);
    auto* report_buttons = new QHBoxLayout;
    report_buttons->addStretch();
    export_eff_button_ = new QPushButton(QStringLiteral("Export efficiency report…"));
    export_eff_button_->setEnabled(false);
    connect(export_eff_button_, &QPushButton::clicked, this, &ContourRoom::export_efficiency_data);
    report_buttons->addWidget(export_eff_button_);
    report_layout->addLayout(report_buttons);
    output_tabs_->addTab(report_page, QStringLiteral("Efficiency report"));

    auto* export_row = new QHBoxLayout;
    export_row->addStretch();
    export_contour_button_ = new QPushButton(QStringLiteral("Export contour…"));
    export_contour_button_->setEnabled(false);
    connect(export_contour_button_, &QPushButton::clicked, this, &ContourRoom::export_contour_dxf);
    export_row->addWidget(export_contour_button_);
    plot_layout->addLayout(export_row);

    // The nozzle is long and flat: at equal scale the plot fills its width, so the table and
    // the report sit beside it where the window is wide, and under it where it is not.
    output_tabs_->setMinimumWidth(340);
    output_tabs_->setMinimumHeight(200);
    auto* output_split = new AdaptiveSplitter(900);
    output_split->addWidget(plot_pane);
    output_split->addWidget(output_tabs_);
    // Extra width goes to the plot; the tabs keep theirs when the window grows.
    output_split->setStretchFactor(0, 1);
    output_split->setStretchFactor(1, 0);
    output_split->setChildrenCollapsible(false);
    output_split->setHandleWidth(6);
    output_split->setSizes({640, 440});  // the report's columns fit beside a 1500-pixel window's plot
    output_layout->addWidget(output_split, 1);

    make_two_column_page(this, inputs, outputs);

    // F5 anywhere in the window and Return in a field of this page run the contour.
    auto* run_key = new QShortcut(QKeySequence(Qt::Key_F5), this, this, &ContourRoom::run_contour);
    run_key->setContext(Qt::WindowShortcut);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // These belong to the input column with its children, so Return in the report or the
        // results table starts no run.
        auto* enter = new QShortcut(QKeySequence(key), inputs, this, &ContourRoom::run_contour);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
    }

    connect(method_combo_, &QComboBox::currentTextChanged, this, &ContourRoom::on_method_changed);
    // The selection made by addItems reached no handler, so the first method is applied by hand.
    // This writes to the store: building the page sets the ideal method's switches and zeroes the
    // length, width and exit limits there.
    on_method_changed(METHOD_IDEAL);
    topflow_checkbox_->hide();

    // Watched from here on, so the writes made while the page was being built do not reach
    // update_staleness.
    store_watch_ = new StoreWatch(this);
    connect(store_watch_, &StoreWatch::changed, this, &ContourRoom::update_staleness);
    // No run has been made yet, so this draws the plots with the note on how to fill them.
    show_flow_plots();
}

// ---------------------------------------------------------------------------------------
// Method and options

void ContourRoom::set_method(const QString& method) { method_combo_->setCurrentText(method); }

// The combo box is the source of the method for this page; show_store_values keeps it in step with
// the store's switches.
QString ContourRoom::method() const { return method_combo_->currentText(); }

// Makes the method's handler run exactly once, even when the method is already selected. The combo
// box emits its signal only on a change, so its signal is blocked here and the handler is called
// directly; set_method, by contrast, does nothing for the current method.
void ContourRoom::apply_method(const QString& method)
{
    {
        const QSignalBlocker block(method_combo_);
        method_combo_->setCurrentText(method);
    }
    on_method_changed(method);
}

// Switches the store and the page to a method. The limits and method flags are cleared first, then
// one flag is set, then the boxes and pages follow. The order carries meaning: the check box
// handlers read the TOP flag, and show_method writes a default criterion that the clearing loop
// would wipe out if it ran later.
void ContourRoom::on_method_changed(const QString& method)
{
    Parameters& store = parameters();
    const bool tic = method == METHOD_TIC;
    const bool top = method == METHOD_TOP;
    const bool viscous = tic || top;

    // Limits of the last method must not bound the next one, so they go to 0 together with the
    // three method flags.
    for (const char* key : {"ideal", "TIC", "TOP", "max_length", "max_length_percent", "max_width", "ER", "exit_angle"})
        store.set(key, 0);
    if (method == METHOD_IDEAL) store.set("ideal", 1);
    if (tic) store.set("TIC", 1);
    if (top) store.set("TOP", 1);

    topflow_checkbox_->setVisible(top);
    // Going from TOP to TIC with the box ticked runs on_topflow_toggled, which finds TOP already 0
    // and leaves the flow-field plot option to the line below.
    topflow_checkbox_->setChecked(false);
    // Set explicitly as well, because an unticked box sends no signal and a value from elsewhere
    // would stay in the store.
    store.set("TOPflow", 0);
    // Under TOP the option waits for the flow-field box, which has just been unticked; the other
    // methods have it from the start.
    param_tabs_->set_flowfield_plot_enabled(!top);

    bl_checkbox_->setVisible(viscous);
    // Needs the new method in the combo box, which it reads itself; both ways into this handler
    // from the box and from apply_method have set it by then.
    validate_bl_enablement();
    if (!viscous) bl_checkbox_->setChecked(false);

    // The method's own pages; the truncation page sets its default criterion in the store.
    param_tabs_->show_method(method);
    update_viscosity_enablement();
}

void ContourRoom::on_topflow_toggled(bool state)
{
    parameters().set("TOPflow", state ? 1 : 0);
    // Only TOP ties the flow-field plot option to this box; for the other methods
    // on_method_changed has enabled it.
    if (store_flag("TOP")) param_tabs_->set_flowfield_plot_enabled(state);
}

void ContourRoom::on_boundary_layer_toggled(bool state)
{
    parameters().set("Boundary_Layer_displacement", state ? 1 : 0);
    // For TOP, ticking the boundary layer also ticks the flow-field box. Its own handler then
    // writes TOPflow to the store, so that flag is not set here.
    if (store_flag("TOP") && state && !topflow_checkbox_->isChecked()) topflow_checkbox_->setChecked(true);
    update_viscosity_enablement();
}

void ContourRoom::update_viscosity_enablement()
{
    // The local name hides the member function of the same name, hence the call through this.
    const QString method = this->method();
    const bool viscous = method == METHOD_TIC || method == METHOD_TOP;
    // The fields follow the boundary-layer box; while the box is disabled for invalid
    // viscosity data they stay editable, so the data can be corrected.
    param_tabs_->set_viscosity_enabled(viscous && (bl_checkbox_->isChecked() || !bl_checkbox_->isEnabled()));
}

// Runs on each edit of the viscosity data and on each change of method. The box can be ticked only
// for TIC or TOP with valid data; otherwise it is unticked as well as disabled, and its handler
// then clears the switch in the store. Correcting the data enables the box again but does not tick
// it.
void ContourRoom::validate_bl_enablement()
{
    const QString method = this->method();
    const bool enabled = (method == METHOD_TIC || method == METHOD_TOP) && param_tabs_->viscosity_valid();
    bl_checkbox_->setEnabled(enabled);
    if (enabled) {
        bl_checkbox_->setToolTip(QString());
    } else {
        bl_checkbox_->setChecked(false);
        bl_checkbox_->setToolTip(QString::fromUtf8(kBoundaryLayerHint));
    }
    // Called directly too, since enabling the box or finding it already unticked sends no toggled
    // signal.
    update_viscosity_enablement();
}

// Brings the page in line with a store that was filled from outside. The values flow from the
// store to the widgets here, the reverse of the usual direction.
void ContourRoom::show_store_values()
{
    {
        // Without the block, on_method_changed would run and zero the very limits that are to be
        // shown.
        const QSignalBlocker block(method_combo_);
        // TIC wins when both flags are set, and a store with neither shows the ideal method.
        method_combo_->setCurrentText(store_flag("TIC") ? METHOD_TIC : store_flag("TOP") ? METHOD_TOP : METHOD_IDEAL);
    }
    topflow_checkbox_->setChecked(store_flag("TOPflow"));
    // Follows the flow-field box, because ticking this one under TOP looks at whether that box is
    // ticked.
    bl_checkbox_->setChecked(store_flag("Boundary_Layer_displacement"));
    param_tabs_->show_store_values(method());
    // Comes last, when the fields hold the store's viscosity data; if the data is not valid, the
    // box just ticked is unticked again.
    validate_bl_enablement();
}

// ---------------------------------------------------------------------------------------
// Runs

// The one call of the calculations from this page: they read the store and draw into the plot.
std::optional<CalculationResult> ContourRoom::calculate() { return dispatch::main(plot_widget_->ax()); }

// Modal: the call returns only when the user has closed the message.
void ContourRoom::show_calculation_error(const QString& what)
{
    QMessageBox::critical(&window_, QStringLiteral("Calculation Error"), what);
}

// The status bar tells how far the result of a run may still move as n_lines grows; a run
// without such an estimate leaves it empty, so no estimate of an earlier design remains.
void ContourRoom::show_error_estimate(const std::optional<CalculationResult>& result)
{
    // A result need not be a record; without one there is no estimate and the status bar is
    // cleared.
    const Record* record = result ? std::get_if<Record>(&*result) : nullptr;
    const auto line = record ? error_estimate_text(*record, parameters().get_int("n_lines")) : std::nullopt;
    if (line)
        window_.statusBar()->showMessage(QString::fromStdString(*line));
    else
        window_.statusBar()->clearMessage();
}

// What a failed run must not take away: the last good result, its plot, table, report and
// exports, and the inputs it belongs to.
struct ContourRoom::ShownResult {
    std::optional<CalculationResult> result;
    // The inputs of the contour run behind result, which can differ from shown_inputs when an
    // efficiency run came later.
    Inputs result_inputs;
    QString result_method;
    bool result_boundary_layer;
    // Snapshots of the drawn axes. The plots are restored from these and not drawn again from the
    // result, since the store may no longer hold the inputs the result came from.
    AxesSnapshot plot;
    std::array<AxesSnapshot, 4> flow_plots;
    QString report, status;
    bool report_exportable;
    // The inputs of the last run of either kind, the one whose table and plot are on the page.
    Inputs shown_inputs;
    QString shown_method;
    std::vector<ResultRow> rows;
    // Travels with rows, so an exported table names the design its rows were computed from.
    std::optional<Provenance> rows_provenance;
};

// Must be called before a run clears anything. It copies and leaves the page as it is, so a run
// that succeeds just drops the copy.
ContourRoom::ShownResult ContourRoom::take_shown_result()
{
    std::array<AxesSnapshot, 4> flow;
    for (std::size_t i = 0; i < flow.size(); ++i) flow[i] = flow_plots_[i]->ax()->snapshot();
    // The values are matched to the members of ShownResult by position, so a member added there
    // needs its value at the same place here.
    return {last_result_,
            result_inputs_,
            result_method_,
            result_boundary_layer_,
            plot_widget_->ax()->snapshot(),
            std::move(flow),
            eff_output_->toPlainText(),
            window_.statusBar()->currentMessage(),
            export_eff_button_->isEnabled(),
            shown_inputs_,
            shown_method_,
            result_rows_,
            rows_provenance_};
}

// Undoes a failed run: it restores the members, the drawings and the texts taken by
// take_shown_result. The copy is consumed, as its parts are moved out.
void ContourRoom::put_back(ShownResult shown)
{
    last_result_ = std::move(shown.result);
    result_inputs_ = std::move(shown.result_inputs);
    result_method_ = std::move(shown.result_method);
    result_boundary_layer_ = shown.result_boundary_layer;
    plot_widget_->ax()->restore(shown.plot);
    plot_widget_->draw();
    for (std::size_t i = 0; i < flow_plots_.size(); ++i) {
        flow_plots_[i]->ax()->restore(shown.flow_plots[i]);
        flow_plots_[i]->draw();
    }
    eff_output_->setPlainText(shown.report);
    // An empty text needs no action, because both runs have cleared the status bar before they can
    // fail.
    if (!shown.status.isEmpty()) window_.statusBar()->showMessage(shown.status);
    export_eff_button_->setEnabled(shown.report_exportable);
    shown_inputs_ = std::move(shown.shown_inputs);
    shown_method_ = std::move(shown.shown_method);
    // Refills the table from the rows, so the copy and export buttons follow them too.
    show_result_rows(std::move(shown.rows), std::move(shown.rows_provenance));
    // Comes after all members are back, since it compares the restored inputs with the store. If
    // the user changed a value and the run with it failed, the old result returns marked out of
    // date.
    update_staleness();
}

// Returns key and value pairs in the order of the parameter table. Two such lists can therefore be
// compared with ==, and setting a changed value back to what it was makes the result current
// again.
ContourRoom::Inputs ContourRoom::current_inputs()
{
    // Everything a contour or efficiency run reads: the design, the method and stage switches
    // and the plot switches. The design search's own settings and the run-request flags are
    // not among them.
    const Parameters& store = parameters();
    Inputs inputs;
    for (const ParameterRow& row : parameter_table()) {
        // These keys must stay out: a changed search or export setting would otherwise mark a
        // result out of date that it does not affect.
        if (is_run_request(row.key) || is_search_setting(row.key) || is_export_setting(row.key)) continue;
        inputs.emplace_back(std::string(row.key), store.get(row.key));
    }
    return inputs;
}

void ContourRoom::show_run_error(const std::exception& e)
{
    // A refused input is told by its field's label and marked at its field; other failures
    // in the calculation's own words.
    if (const auto* refused = dynamic_cast<const InputError*>(&e)) {
        // Pointed at before the message as well, so the field is already marked behind the message
        // box.
        param_tabs_->point_at(refused->key());
        show_calculation_error(refusal_text(*refused));
        // The focus went to the message box meanwhile: back to the window and the field.
        window_.activateWindow();
        param_tabs_->point_at(refused->key());
        return;
    }
    show_calculation_error(QString::fromStdString(e.what()));
}

// Derives the marks and the export buttons from two comparisons: the shown inputs with the store,
// and the contour's inputs with the store. They can differ. After a contour run, a changed input
// and an efficiency run, the table is current while the contour and the flow plots are out of
// date. It runs at each change the store watch reports and at the end of each run, after the
// members it reads are set.
void ContourRoom::update_staleness()
{
    const bool any_shown = !shown_inputs_.empty();
    // The parameter table is walked only when there is something to compare.
    const Inputs now = any_shown || last_result_ ? current_inputs() : Inputs{};
    // An empty page counts as current, so no banner appears before the first run.
    shown_current_ = !any_shown || shown_inputs_ == now;
    const bool result_current = last_result_ && result_inputs_ == now;

    const QString note = shown_current_ ? QString() : QStringLiteral("out of date");
    plot_widget_->set_title_note(note);
    // The wall and exit-plane plots show the last contour run (an efficiency run leaves them).
    const QString flow_note = last_result_ && !result_current ? QStringLiteral("out of date") : QString();
    for (PlotWidget* flow_plot : flow_plots_) flow_plot->set_title_note(flow_note);
    stale_banner_->setVisible(!shown_current_);
    stale_banner_->setText(QStringLiteral("Out of date: the inputs or the method changed since this %1 result was "
                                          "computed. Generate it again (F5) to see the design as it is now.")
                               .arg(shown_method_));
    results_heading_label_->setText(results_heading());

    // Exports only of what the inputs give now.
    const Record* record = result_current ? std::get_if<Record>(&*last_result_) : nullptr;
    // The same conditions as in exportable_contour, which tells the user the reason where this
    // only greys out the button.
    const bool wall = record && record->size() > 0 && has_wall(*record) && !top_breakdown(*record);
    export_contour_button_->setEnabled(wall);
    export_contour_button_->setToolTip(
        wall ? QStringLiteral("Export the wall of %1 as DXF, STEP, IGES, STL or CSV (Ctrl+E)")
                   .arg(proposed_contour_name())
        : last_result_ ? QStringLiteral("The contour is out of date: generate it again first")
                       : QStringLiteral("Generate a contour first"));
    // report_ready_ says that the last efficiency run gave a report fit for export; a changed
    // input withdraws the button without clearing the report's text.
    export_eff_button_->setEnabled(report_ready_ && shown_current_);
}

bool ContourRoom::shown_result_current() const { return shown_current_; }

QString ContourRoom::results_heading() const
{
    // The inputs serve as the sign that something is shown; a run that was not put back has filled
    // them.
    if (shown_inputs_.empty()) return QStringLiteral("Results: none yet");
    QString heading = QStringLiteral("Results: ") + shown_method_;
    if (!shown_current_) heading += QStringLiteral(" (out of date)");
    return heading;
}

// Draws the four small plots from last_result_. Without a record the structures carry only the
// text of what is missing, and the same drawing calls take them.
void ContourRoom::show_flow_plots()
{
    const Record* record = last_result_ ? std::get_if<Record>(&*last_result_) : nullptr;
    WallDistributions wall;
    ExitProfile exit;
    if (record) {
        // The gas comes from the store, so the store must still hold the inputs of the result.
        // That is why a contour run calls this right after computing, and put_back restores
        // snapshots instead.
        wall = wall_distributions_of(*record, design_from_store(parameters()).gas);
        exit = exit_profile_of(*record);
    } else {
        wall.missing = exit.missing =
            last_result_ ? "This result holds no wall."
                         : "Generate a contour (F5) to see the flow along its wall and across its exit plane.";
    }
    // Copies four pointers, not the plots; the names must follow the order in which the
    // constructor placed them.
    const auto [wall_Mach, wall_pressure, exit_Mach, exit_angle] = flow_plots_;
    for (PlotWidget* p : flow_plots_) p->ax()->clear();
    draw_wall_Mach(*wall_Mach->ax(), wall);
    draw_wall_pressure(*wall_pressure->ax(), wall);
    draw_exit_Mach(*exit_Mach->ax(), exit);
    draw_exit_angle(*exit_angle->ax(), exit);
    for (PlotWidget* p : flow_plots_) p->draw();
}

// The one place that sets the rows, their provenance and the table together, so a copy or an
// export gives what the table shows. An empty list clears the table and disables both buttons.
void ContourRoom::show_result_rows(std::vector<ResultRow> rows, std::optional<Provenance> provenance)
{
    result_rows_ = std::move(rows);
    rows_provenance_ = std::move(provenance);
    results_table_->setRowCount(static_cast<int>(result_rows_.size()));
    for (int i = 0; i < static_cast<int>(result_rows_.size()); ++i) {
        const ResultRow& row = result_rows_[static_cast<std::size_t>(i)];
        auto* value = new QTableWidgetItem(QString::fromStdString(row_value_text(row)));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table owns its items: setItem deletes the one it replaces, so nothing is freed here.
        results_table_->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(row.quantity)));
        results_table_->setItem(i, 1, value);
        results_table_->setItem(i, 2, new QTableWidgetItem(QString::fromStdString(row.unit)));
    }
    copy_results_button_->setEnabled(!result_rows_.empty());
    export_results_button_->setEnabled(!result_rows_.empty());
}

void ContourRoom::copy_results() const
{
    QApplication::clipboard()->setText(QString::fromStdString(result_table_text(result_rows_)));
}

void ContourRoom::export_results_csv()
{
    // The name follows the method of the shown rows, not the one selected since: for TIC,
    // Nozzle_Contour_TIC becomes Nozzle_Results_TIC.csv. An empty path means the dialog was
    // cancelled.
    const QString path = QFileDialog::getSaveFileName(
        &window_, QStringLiteral("Export results table (CSV)"),
        contour_file_name(shown_method_, false)
                .replace(QStringLiteral("Nozzle_Contour"), QStringLiteral("Nozzle_Results")) +
            QStringLiteral(".csv"),
        QStringLiteral("CSV files (*.csv)"));
    if (!path.isEmpty()) export_results_csv_to(path);
}

void ContourRoom::export_results_csv_to(QString path)
{
    // Tested here as well as by the disabled button, since this method can be called with a path
    // and no dialog.
    if (result_rows_.empty()) {
        QMessageBox::warning(&window_, QStringLiteral("Export failed"),
                             QStringLiteral("There are no results to export yet."));
        return;
    }
    // The suffix test ignores case, so "a.CSV" stays as it is and "a" becomes "a.csv".
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) path += QLatin1String(".csv");
    try {
        // Writes the provenance stored with the rows. One made from the store now could name
        // another design when the inputs have changed since.
        write_file_atomically(fs_path(path), result_table_csv(result_rows_, rows_provenance_));
    } catch (const std::exception& e) {
        QMessageBox::critical(&window_, QStringLiteral("Export error"), QString::fromStdString(e.what()));
        return;
    }
    QMessageBox::information(&window_, QStringLiteral("Export successful"),
                             QStringLiteral("Results exported to:\n") + QFileInfo(path).absoluteFilePath());
}

// Saves what is shown, clears the page, computes, and then either puts the old state back or takes
// over the new result. Nothing that belongs to the new result is stored before the check inside
// the try block passes, except last_result_, which put_back returns to its old value.
void ContourRoom::run_contour()
{
    ShownResult before = take_shown_result();
    // Inputs and method are read before the calculation and stored after it, so they describe what
    // the run was started with.
    const Inputs inputs = current_inputs();
    const QString method = this->method();
    const bool boundary_layer = store_flag("Boundary_Layer_displacement");
    window_.statusBar()->clearMessage();
    eff_output_->clear();
    report_ready_ = false;
    plot_widget_->clear();
    // Clears the request flag, so the calculation makes a contour run here.
    parameters().set("General_flow", 0);
    const Provenance provenance = provenance_of(parameters());  // the design as the run reads it

    std::vector<ResultRow> rows;
    try {
        last_result_ = calculate();
        // A failed or non-physical design is an error, not a result to export. (The TOP
        // flow's breakdown has its own message box below.)
        const Record* r = last_result_ ? std::get_if<Record>(&*last_result_) : nullptr;
        // Throws for a result that failed or is not physical, and so takes the same path as an
        // exception from the calculation itself.
        if (last_result_ && !(r && top_breakdown(*r))) validate_result(*last_result_);
        // A breakdown leaves the rows empty, and the results table is then cleared below.
        if (r && !top_breakdown(*r)) rows = result_rows_of_run(*r);
    } catch (const std::exception& e) {
        put_back(std::move(before));  // the last good design stays shown, marked out of date
        show_run_error(e);
        return;
    }
    result_inputs_ = inputs;
    result_method_ = method;
    result_boundary_layer_ = boundary_layer;
    // Needs last_result_ and the store as the run left them. An exception would have skipped it,
    // so the small plots change only on success.
    show_flow_plots();
    shown_inputs_ = inputs;
    shown_method_ = method;
    show_result_rows(std::move(rows), provenance);
    output_tabs_->setCurrentIndex(0);
    show_error_estimate(last_result_);
    // Follows all the assignments above: the banner uses the method, and the marks and buttons use
    // both copies of the inputs.
    update_staleness();

    const Record* record = last_result_ ? std::get_if<Record>(&*last_result_) : nullptr;
    // A breakdown counts as a finished run: its inputs are stored, but update_staleness has left
    // the contour export disabled, and the user is told the reason here.
    if (store_flag("TOPflow") && record && top_breakdown(*record)) {
        QMessageBox box(&window_);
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
    }
    // The axes were drawn into by the calculation; this puts them on the screen, after the message
    // box has been closed.
    plot_widget_->draw();
}

// Writes through a cursor of its own, so the user's selection in the report stays untouched. A
// line break goes in only when there is text already, which keeps the report free of an empty
// first line.
void ContourRoom::append_report_text(const QString& text)
{
    QTextCursor cursor(eff_output_->document());
    cursor.movePosition(QTextCursor::End);
    if (!eff_output_->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(text);
}

// Evaluates the chosen contour and fills the report, the table and the main plot. last_result_ and
// its inputs are left alone, so the contour of an earlier run stays exportable as long as its
// inputs match the store.
void ContourRoom::run_efficiency()
{
    ShownResult before = take_shown_result();
    const Inputs inputs = current_inputs();
    const QString method = this->method();
    plot_widget_->clear();
    eff_output_->clear();
    report_ready_ = false;
    window_.statusBar()->clearMessage();
    // The evaluation of the chosen contour, asked for without touching the store's switches.
    const bool tic = store_flag("TIC"), top = store_flag("TOP");
    EfficiencyReport report;
    std::vector<ResultRow> rows;
    std::optional<Provenance> run_provenance;
    try {
        const Provenance provenance = provenance_of(parameters());  // the design as the run reads it
        // Kept outside the try block's scope because the table takes it over after the block.
        run_provenance = provenance;
        const std::optional<CalculationResult> result = dispatch::efficiency(plot_widget_->ax());
        // A TOP breakdown keeps its report lines; other failed or non-finite results are errors.
        if (result && !top) validate_result(*result);
        const Record* record = result ? std::get_if<Record>(&*result) : nullptr;
        report = efficiency_report(record, store_flag("ideal"), tic, top, store_flag("Boundary_Layer_displacement"),
                                   provenance);
        if (record && !top_breakdown(*record)) rows = result_rows_of_run(*record);
        show_error_estimate(result);
    } catch (const std::exception& e) {
        plot_widget_->draw();
        put_back(std::move(before));
        show_run_error(e);
        return;
    }
    plot_widget_->draw();
    if (!report.text.empty()) append_report_text(QString::fromStdString(report.text));
    // The report itself says whether it may be exported; text alone is not enough to enable the
    // button.
    report_ready_ = report.exportable;
    // Only the shown inputs move on to this run. result_inputs_ keeps naming the contour run that
    // the small plots and the contour export belong to.
    shown_inputs_ = inputs;
    shown_method_ = method;
    show_result_rows(std::move(rows), run_provenance);
    // Brings the report to the front, as a contour run does with the results table.
    output_tabs_->setCurrentIndex(1);
    update_staleness();
}

QString ContourRoom::report_text() const { return eff_output_->toPlainText(); }

bool ContourRoom::contour_exportable() const { return export_contour_button_->isEnabled(); }

bool ContourRoom::report_exportable() const { return export_eff_button_->isEnabled(); }

// ---------------------------------------------------------------------------------------
// Exports

QString ContourRoom::contour_file_name(const QString& method, bool boundary_layer)
{
    // Only TIC and TOP take the suffix: TIC with a boundary layer gives Nozzle_Contour_TIC_BL,
    // while the ideal contour keeps its plain name.
    const QString bl = boundary_layer ? QStringLiteral("_BL") : QString();
    if (method == METHOD_IDEAL) return QStringLiteral("Nozzle_Contour_Ideal");
    if (method == METHOD_TIC) return QStringLiteral("Nozzle_Contour_TIC") + bl;
    if (method == METHOD_TOP) return QStringLiteral("Nozzle_Contour_TOP") + bl;
    return QStringLiteral("Nozzle_Contour");
}

QString ContourRoom::proposed_contour_name() const
{
    // The contour that is exported, not the method chosen since.
    return contour_file_name(result_method_, result_boundary_layer_);
}

// The record of the last contour run when it holds a wall of the inputs as they are now;
// otherwise says why not.
const Record* ContourRoom::exportable_contour() const
{
    // The checks run from general to particular, so the message names the first thing to do: run,
    // run again, or accept that the result holds no wall. The pointer returned leads into
    // last_result_ and is valid until the next run replaces it.
    const Record* record = last_result_ ? std::get_if<Record>(&*last_result_) : nullptr;
    if (!last_result_ || (record && record->size() == 0)) {
        QMessageBox::warning(&window_, QStringLiteral("Export failed"),
                             QStringLiteral("No contour data available. Run a calculation first."));
        return nullptr;
    }
    // Compared afresh with the store instead of relying on the state of the button.
    if (result_inputs_ != current_inputs()) {
        QMessageBox::warning(&window_, QStringLiteral("Export failed"),
                             QStringLiteral("The contour is out of date: the inputs or the method changed since it "
                                            "was computed. Generate it again (F5), then export."));
        return nullptr;
    }
    if (!record || !has_wall(*record) || top_breakdown(*record)) {
        QMessageBox::warning(&window_, QStringLiteral("Export failed"),
                             QStringLiteral("Contour data not found in result."));
        return nullptr;
    }
    return record;
}

void ContourRoom::export_contour_dxf()
{
    // Asked before the dialogs, so the user does not choose a format and a name for a contour that
    // cannot be exported. export_contour_to asks again, as it can also be reached without them.
    if (!exportable_contour()) return;
    ExportDialog dialog(last_export_choice(), &window_);
    if (dialog.exec() != QDialog::Accepted) return;
    const ExportChoice choice = dialog.choice();
    // Remembered once the options are accepted, even when the file dialog after it is cancelled.
    remember_export_choice(choice);
    const QString path = QFileDialog::getSaveFileName(&window_, QStringLiteral("Export contour"),
                                                      proposed_contour_name() + export_suffix(choice.format),
                                                      export_filter(choice.format));
    if (!path.isEmpty()) export_contour_to(path, choice);
}

// The way without dialogs: it takes the default options of ExportChoice and the same checks as the
// button.
void ContourRoom::export_contour_dxf_to(QString path) { export_contour_to(std::move(path), ExportChoice{}); }

void ContourRoom::export_contour_to(QString path, const ExportChoice& choice)
{
    const Record* record = exportable_contour();
    if (!record) return;
    const QString suffix = export_suffix(choice.format);
    if (!path.endsWith(suffix, Qt::CaseInsensitive)) path += suffix;
    try {
        const std::optional<WallTable> wall = wall_table_of(*record);
        if (!wall) throw std::invalid_argument("the result holds no wall");
        const std::filesystem::path file = fs_path(path);
        // The drawn and revolved formats take the whole profile: the convergent section before
        // the designed wall when it is on.
        const Parameters& store = parameters();
        // The inputs are those of the result (exportable_contour), and the convergent section
        // is read here: the store now is the design the file shows.
        const Provenance provenance = provenance_of(store);
        // Read from the store with the throat radius of the same design; without a convergent
        // section the profile is the designed wall alone.
        const auto section = convergent_section_from_store(store, design_from_store(store).throat.radius);
        const Profile p = section ? complete_profile(*section, wall->x, wall->y) : Profile{wall->x, wall->y};
        CadOptions cad;
        // A thickness of 0 leaves the default body of CadOptions; any positive one makes a shell
        // of that thickness for STEP and IGES. STL takes the thickness as an argument of its own.
        if (choice.thickness_mm > 0.0) {
            cad.body = CadOptions::Body::Shell;
            cad.thickness_mm = choice.thickness_mm;
        }
        switch (choice.format) {
        // Takes the wall table and not the profile, so the convergent section is not in the CSV
        // file.
        case ExportFormat::Csv: write_file_atomically(file, wall_table_csv(*wall, provenance)); break;
        case ExportFormat::Dxf: {
            DxfOptions dxf;
            dxf.form = choice.dxf_wall;
            dxf.chord_tolerance_mm = choice.chord_tolerance_mm;
            dxf.axis = choice.dxf_axis;
            dxf.throat_marker = choice.dxf_throat;
            // The throat: the profile's smallest radius.
            const auto throat = static_cast<std::size_t>(std::min_element(p.y.begin(), p.y.end()) - p.y.begin());
            dxf.throat_x = p.x[throat];
            dxf.throat_radius = p.y[throat];
            write_contour_dxf(file, p.x, p.y, dxf, provenance);
            break;
        }
        case ExportFormat::Step: write_step(file, p.x, p.y, cad, provenance); break;
        case ExportFormat::Iges: write_iges(file, p.x, p.y, cad, provenance); break;
        case ExportFormat::Stl:
            write_stl(file, p.x, p.y, choice.chord_tolerance_mm, choice.thickness_mm, provenance);
            break;
        }
    } catch (const std::exception& e) {
        QMessageBox::critical(&window_, QStringLiteral("Export Error"), QString::fromStdString(e.what()));
        return;
    }
    QMessageBox::information(&window_, QStringLiteral("Export successful"),
                             QStringLiteral("Contour exported to:\n") + path);
}

void ContourRoom::export_efficiency_data()
{
    // Checked before the dialog, so no file name is asked for an empty report; a text of blanks
    // alone counts as empty.
    if (eff_output_->toPlainText().trimmed().isEmpty()) {
        QMessageBox::warning(&window_, QStringLiteral("Export failed"),
                             QStringLiteral("No efficiency data available to export."));
        return;
    }
    const QString path = QFileDialog::getSaveFileName(&window_, QStringLiteral("Export Efficiency Data"),
                                                      QStringLiteral("Nozzle_Efficiency_Data.txt"),
                                                      QStringLiteral("Text Files (*.txt)"));
    if (!path.isEmpty()) export_efficiency_data_to(path);
}

void ContourRoom::export_efficiency_data_to(QString path)
{
    // The file gets the text as it stands in the report view, so nothing is computed again for the
    // export.
    const QString text = eff_output_->toPlainText();
    if (text.trimmed().isEmpty()) {
        QMessageBox::warning(&window_, QStringLiteral("Export failed"),
                             QStringLiteral("No efficiency data available to export."));
        return;
    }
    // The text stays visible after an input changes, so its presence does not show that it fits
    // the store; this test does.
    if (!shown_current_) {
        QMessageBox::warning(
            &window_, QStringLiteral("Export failed"),
            QStringLiteral("The efficiency report is out of date: the inputs or the method changed "
                           "since it was computed. Run the efficiency calculation again, then export."));
        return;
    }
    if (!path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) path += QLatin1String(".txt");
    try {
        // Encoded as UTF-8 whatever the system's own encoding is.
        write_file_atomically(fs_path(path), text.toUtf8().toStdString());
    } catch (const std::exception& e) {
        QMessageBox::critical(&window_, QStringLiteral("Export error"), QString::fromStdString(e.what()));
        return;
    }
    QMessageBox::information(&window_, QStringLiteral("Export successful"),
                             QStringLiteral("Efficiency data exported to:\n") + QFileInfo(path).absoluteFilePath());
}

}  // namespace vantorel
