#pragma once
// The "Contour Calculation" page: the method and its options, the parameter pages, the
// contour and efficiency runs, the plot with the efficiency report, and the exports of both.
// The runs read only the store and draw into the page's plot.

#include <QString>
#include <QWidget>

#include <optional>

#include "app/dispatcher.h"

class QCheckBox;
class QComboBox;
class QMainWindow;
class QPushButton;
class QTextEdit;

namespace vantorel {

class CustomToolbar;
class ParameterTabs;
class PlotWidget;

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
    bool contour_exportable() const;
    bool report_exportable() const;

    // The two export buttons: a file dialog, then the export.
    void export_contour_dxf();
    void export_efficiency_data();
    // What the two export buttons do after their file dialogs; a missing suffix is added.
    void export_contour_dxf_to(QString path);
    void export_efficiency_data_to(QString path);
    // The file name that the contour export proposes for the store's method.
    QString proposed_contour_name() const;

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
    void append_report_text(const QString& text);
    void show_calculation_error(const QString& what);

    QMainWindow& window_;
    std::optional<CalculationResult> last_result_;
    QComboBox* method_combo_ = nullptr;
    QCheckBox* topflow_checkbox_ = nullptr;
    QCheckBox* bl_checkbox_ = nullptr;
    ParameterTabs* param_tabs_ = nullptr;
    QPushButton* start_button_ = nullptr;
    QTextEdit* eff_output_ = nullptr;
    QPushButton* run_eff_button_ = nullptr;
    PlotWidget* plot_widget_ = nullptr;
    CustomToolbar* plot_toolbar_ = nullptr;
    QPushButton* export_eff_button_ = nullptr;
    QPushButton* export_contour_button_ = nullptr;
};

}  // namespace vantorel
