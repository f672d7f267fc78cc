#pragma once
// The "Contour calculation" page: the method and its options, the parameter pages, the
// contour and efficiency runs, the plot with the efficiency report, the wall and exit-plane
// plots of the contour, and the exports of both.
// The runs read only the store and draw into the page's plot.

#include <QString>
#include <QWidget>

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dispatcher.h"
#include "core/value.h"
#include "io/result_table.h"
#include "ui/export_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMainWindow;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QTextEdit;

namespace vantorel {

class CustomToolbar;
class ParameterTabs;
class PlotWidget;
class StoreWatch;

class ContourRoom : public QWidget {
    Q_OBJECT
public:
    // Message boxes open over `window`, and its status bar tells how far a result may move
    // with the resolution.
    explicit ContourRoom(QMainWindow& window, QWidget* parent = nullptr);

    ParameterTabs& parameter_tabs() const { return *param_tabs_; }

    // Chooses "Ideal Nozzle", "TIC" or "TOP" in the method box; a change applies its rules.
    void set_method(const QString& method);
    QString method() const;
    // Shows `method` without the box's notification and applies its rules, changed or not.
    void apply_method(const QString& method);
    // Shows the store's method, options and parameters.
    void show_store_values();
    // The TOP option "Include Flowfield Calculation" and the boundary-layer option.
    QCheckBox* flowfield_box() const { return topflow_checkbox_; }
    QCheckBox* boundary_layer_box() const { return bl_checkbox_; }

    // "Generate Contour" and "Run Efficiency Calculation".
    void run_contour();
    void run_efficiency();
    // What the last contour run gave; a failed run leaves the one before.
    const std::optional<CalculationResult>& result() const { return last_result_; }
    QString report_text() const;
    PlotWidget& plot() const { return *plot_widget_; }
    // The plot tabs: "Contour" (plot()) and "Wall and exit plane", whose four plots show the last
    // contour run's wall Mach number, wall pressure, exit-plane Mach number and exit-plane flow
    // angle (in this order), marked out of date with the contour.
    QTabWidget* plot_tabs() const { return plot_tabs_; }
    const std::array<PlotWidget*, 4>& flow_plots() const { return flow_plots_; }
    // An export is offered only for a result of the inputs as they are now.
    bool contour_exportable() const;
    bool report_exportable() const;

    // Whether the plot, the results table and the report show the inputs as they are now;
    // true while nothing is shown. An edit, a method change or a project load makes them out
    // of date until the next run; a failed run leaves them shown and out of date.
    bool shown_result_current() const;
    // The results table of what is shown, and its heading ("Results: TIC", with "out of
    // date" while the inputs differ).
    const std::vector<ResultRow>& result_rows() const { return result_rows_; }
    QString results_heading() const;
    // The results table as text on the clipboard, or as a CSV file (a missing ".csv" is added).
    void copy_results() const;
    void export_results_csv();
    void export_results_csv_to(QString path);

    // The two export buttons: a file dialog, then the export.
    void export_contour_dxf();
    void export_efficiency_data();
    // What the two export buttons do after their file dialogs; a missing suffix is added.
    void export_contour_dxf_to(QString path);
    // The contour in the chosen format and with its options; a missing suffix is added.
    void export_contour_to(QString path, const ExportChoice& choice);
    void export_efficiency_data_to(QString path);
    // The file name that the contour export proposes: after the contour that the last run
    // computed (its method, and "_BL" with the boundary layer).
    QString proposed_contour_name() const;
    static QString contour_file_name(const QString& method, bool boundary_layer);

private:
    void on_method_changed(const QString& method);
    void on_topflow_toggled(bool state);
    void on_boundary_layer_toggled(bool state);
    void update_viscosity_enablement();
    void validate_bl_enablement();
    std::optional<CalculationResult> calculate();
    void show_error_estimate(const std::optional<CalculationResult>& result);
    struct ShownResult;
    ShownResult take_shown_result();
    void put_back(ShownResult shown);
    // The inputs that a run reads, as the store holds them now.
    using Inputs = std::vector<std::pair<std::string, Value>>;
    static Inputs current_inputs();
    // The results table of a run, with the provenance of the design the run read.
    void show_result_rows(std::vector<ResultRow> rows, std::optional<Provenance> provenance);
    void update_staleness();
    // Draws the wall and exit-plane plots of last_result_, with the gas the store holds (call it
    // right after the run).
    void show_flow_plots();
    void show_run_error(const std::exception& e);
    const Record* exportable_contour() const;
    void append_report_text(const QString& text);
    void show_calculation_error(const QString& what);

    QMainWindow& window_;
    std::optional<CalculationResult> last_result_;
    // What the contour of last_result_ was computed from, and the method and boundary-layer
    // option it was computed with.
    Inputs result_inputs_;
    QString result_method_;
    bool result_boundary_layer_ = false;
    // What the plot, results table and report were computed from; empty while nothing is shown.
    Inputs shown_inputs_;
    QString shown_method_;
    bool shown_current_ = true;
    bool report_ready_ = false;  // the report is a complete one (exportable while current)
    std::vector<ResultRow> result_rows_;
    std::optional<Provenance> rows_provenance_;  // of the design the rows were computed from
    StoreWatch* store_watch_ = nullptr;
    QLabel* stale_banner_ = nullptr;
    QLabel* results_heading_label_ = nullptr;
    QTableWidget* results_table_ = nullptr;
    QPushButton* copy_results_button_ = nullptr;
    QPushButton* export_results_button_ = nullptr;
    QTabWidget* output_tabs_ = nullptr;
    QComboBox* method_combo_ = nullptr;
    QCheckBox* topflow_checkbox_ = nullptr;
    QCheckBox* bl_checkbox_ = nullptr;
    ParameterTabs* param_tabs_ = nullptr;
    QPushButton* start_button_ = nullptr;
    QTextEdit* eff_output_ = nullptr;
    QPushButton* run_eff_button_ = nullptr;
    PlotWidget* plot_widget_ = nullptr;
    CustomToolbar* plot_toolbar_ = nullptr;
    QTabWidget* plot_tabs_ = nullptr;
    std::array<PlotWidget*, 4> flow_plots_{};
    QPushButton* export_eff_button_ = nullptr;
    QPushButton* export_contour_button_ = nullptr;
};

}  // namespace vantorel
