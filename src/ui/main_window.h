#pragma once
// The main window: method choice and parameters, the contour and efficiency runs, project
// files and exports. Every field writes its store key when it changes; the calculations read
// only the store, so the window holds no copy of the design parameters.

#include <QMainWindow>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"

#include "app/dispatcher.h"

class QCheckBox;
class QLabel;
class QLayout;
class QProgressBar;
class QThread;
class QComboBox;
class QFormLayout;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTimer;
class QVBoxLayout;

namespace vantorel {

class CleanDoubleSpinBox;
class OptimizationWorker;
class CustomToolbar;
class PlotWidget;
struct ProjectData;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // `relative` beside the program, or, where it is not there, in the working directory.
    static QString resource_path(const QString& relative);

    // --- builders
    void create_menu();
    void build_ui();
    QWidget* build_contour_tab();
    void build_parameter_tabs();
    void build_calc_params(const QString& method);
    void build_tic_truncation_tab();
    void add_top_angle_rows();
    // The "Contour Optimization" page: settings, run, progress, cancel, summary, two plots.
    QWidget* build_optimization_tab();
    void build_optimization_general_params();
    void build_optimization_method_params(const QString& method);
    QLayout* make_compact_range(const std::string& key_from, const Value& val_from, const std::string& key_to,
                                const Value& val_to);
    void on_opt_method_changed(const QString& text);
    void update_geometric_envelope_state();
    double compute_total_optimization_steps() const;
    void on_run_optimization();
    void on_cancel_optimization();
    void on_optimization_finished(const std::optional<vantorel::Record>& result, const QString& error);
    // The summary text of a finished search.
    static QString optimization_summary(const Record& record);

    // --- handlers of the contour tab
    void on_method_changed(const QString& method);
    void on_topflow_toggled(bool state);
    void on_boundary_layer_toggled(bool state);
    void update_viscosity_enablement();
    void validate_bl_enablement();
    void handle_tic_toggle(bool state, const std::string& key, CleanDoubleSpinBox* field);
    void handle_physics_exclusivity(QCheckBox* clicked);
    void set_flowfield_plot_enabled(bool enabled);
    void on_throat_radius_changed(double value);
    void on_arc_radius_manually_changed(double value);
    // The two "Resolution" fields show the same value.
    void sync_resolution_from_calc(double value);
    void sync_resolution_from_opt(double value);
    // The optimisation method's store switches ("TIC Optimization" or "TOP Optimization").
    void set_optimization_method(const QString& text);
    // Makes `field` the optimisation tab's "Resolution", mirrored with the contour tab's.
    void connect_opt_resolution(QWidget* field);

    // --- runs
    void on_start();
    void on_run_efficiency();
    void show_error_estimate(const std::optional<CalculationResult>& result);
    struct ShownResult;
    ShownResult take_shown_result();
    void put_back(ShownResult shown);

    // --- project files and exports. The functions taking a path do what the menu entry or
    // button does after its file dialog.
    void save_project();
    void save_project_as();
    bool save_project_as_to(QString path);
    void load_project();
    bool load_project_from(const QString& path);
    bool write_project_file(const QString& path);
    void sync_ui_from_parameters();
    void export_contour_dxf();
    void export_contour_dxf_to(QString path);
    QString proposed_contour_name() const;
    void export_efficiency_data();
    void export_efficiency_data_to(QString path);

    // --- menu and theme
    void show_about();
    void open_site_page(const QString& page);
    void check_system_theme_change();
    // Where the theme poll reads the system theme (is_windows_dark_mode unless replaced).
    std::function<bool()> dark_mode_source;

    // --- state
    CleanDoubleSpinBox* rad_throat_widget = nullptr;
    CleanDoubleSpinBox* rad_arc_widget = nullptr;
    bool arc_auto_link = true;
    struct Row {
        QWidget* label;
        QWidget* field;
    };
    std::map<std::string, Row> flow_widgets;
    struct TruncationRow {
        QCheckBox* checkbox;
        CleanDoubleSpinBox* field;
    };
    std::map<std::string, TruncationRow> tic_widgets;
    struct PhysicsBlock {
        QCheckBox* main;
        QCheckBox* point;
        std::string main_key;
        std::string point_key;
    };
    std::vector<PhysicsBlock> physics_checkboxes;
    std::map<std::string, QWidget*> plot_option_widgets;  // left column of "Plot"
    QFormLayout* flow_form = nullptr;
    QFormLayout* geometry_form = nullptr;
    std::optional<CalculationResult> last_result;
    QString current_project_file;
    QTimer* theme_timer = nullptr;
    bool _last_dark_state = false;

    // --- widgets of the contour tab
    QTabWidget* main_tabs = nullptr;
    QComboBox* method_combo = nullptr;
    QCheckBox* topflow_checkbox = nullptr;
    QCheckBox* bl_checkbox = nullptr;
    QTabWidget* param_tabs = nullptr;
    QWidget* calc_tab = nullptr;
    QWidget* calc_form_widget = nullptr;
    QWidget* calc_resolution_widget = nullptr;
    QWidget* tic_trunc_tab = nullptr;
    QPushButton* start_button = nullptr;
    QTextEdit* eff_output = nullptr;
    QPushButton* run_eff_button = nullptr;
    PlotWidget* plot_widget = nullptr;
    CustomToolbar* plot_toolbar = nullptr;
    QPushButton* export_eff_button = nullptr;
    QPushButton* export_contour_button = nullptr;
    QWidget* opt_tab = nullptr;
    QWidget* opt_resolution_widget = nullptr;
    QComboBox* opt_method_combo = nullptr;
    QCheckBox* opt_blasius_checkbox = nullptr;
    QCheckBox* opt_summerfield_checkbox = nullptr;
    QCheckBox* opt_recentre_checkbox = nullptr;
    QTabWidget* opt_param_tabs = nullptr;
    QWidget* opt_general_tab = nullptr;
    QWidget* opt_method_tab = nullptr;
    QFormLayout* opt_general_form = nullptr;
    QFormLayout* opt_method_form = nullptr;
    QWidget* opt_env_active = nullptr;
    QWidget* opt_env_max_length = nullptr;
    QWidget* opt_env_max_width = nullptr;
    QPushButton* opt_start_button = nullptr;
    QProgressBar* opt_progress = nullptr;
    QPushButton* opt_cancel_button = nullptr;
    QLabel* opt_eta_label = nullptr;
    QTextEdit* opt_results_box = nullptr;
    PlotWidget* opt_plot_geom = nullptr;
    PlotWidget* opt_plot_cf = nullptr;
    CustomToolbar* opt_toolbar_geom = nullptr;
    CustomToolbar* opt_toolbar_cf = nullptr;
    OptimizationWorker* worker = nullptr;  // of the current run (deleted after it finished)
    QThread* opt_thread = nullptr;

protected:
    // Closing during a search asks it to stop and waits for the design it is evaluating.
    void closeEvent(QCloseEvent* event) override;

public:

private:
    QString current_method() const;
    bool store_flag(const char* key) const;
    void append_report_text(const QString& text);
    void show_calculation_error(const QString& what);
};

}  // namespace vantorel
