#pragma once
// The "Contour optimization" page: the search's settings, its run on a worker thread with
// progress, time to go and cancel, the summary of the optimum, and two plots (the design
// under evaluation, the history of thrust coefficients).

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/record.h"
#include "core/value.h"
#include "ui/input_errors.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QThread;

namespace vantorel {

class CustomToolbar;
class InputError;
class OptimizationWorker;
class PlotWidget;

// What the contour page needs to compute a search's optimum: its method ("TIC" or "TOP") and
// the store values of the inputs (exit Mach number, and truncation or wall angles).
struct OptimumInputs {
    QString method;
    std::vector<std::pair<std::string, Value>> values;
};

class OptimizationRoom : public QWidget {
    Q_OBJECT
public:
    explicit OptimizationRoom(QWidget* parent = nullptr);
    // Waits for a search thread that is still running (or still ending after its result came).
    ~OptimizationRoom() override;

    // "TIC Optimization" or "TOP Optimization" in the method box.
    void set_method(const QString& text);
    // Shows the store's search method, switches and settings (after a project was opened or
    // the store returned to its defaults). A store that chooses neither search method gets
    // the TIC search, as at start-up.
    void show_store_values();
    // The input field of a key of the "General" settings, or null.
    QWidget* setting_field(std::string_view key) const;
    // The input field of a key on this page (a setting or an end of a search range), or null.
    QWidget* input_field(std::string_view key) const;
    // Shows the tab that holds the field of `key`, marks the field as refused and gives it the
    // focus (the mark goes with its next edit, or with the next call); false where no field of
    // this page holds the key.
    bool point_at(std::string_view key);
    // The keys of the rows of "General" and of "Optimization Variables", top to bottom.
    QStringList setting_keys() const;
    QStringList variable_keys() const;

    QPushButton* start_button() const { return opt_start_button_; }
    QPushButton* cancel_button() const { return opt_cancel_button_; }
    QPushButton* apply_button() const { return opt_apply_button_; }
    // What "Apply optimum" hands to the contour page: the optimum of the last search (the
    // best design so far of a cancelled one); none before a search found one.
    const std::optional<OptimumInputs>& optimum() const { return optimum_; }
    int progress() const;
    // The line under the progress bar: the time to go, or how the search ended.
    QString status_text() const;
    QString summary_text() const;
    PlotWidget& design_plot() const { return *opt_plot_geom_; }
    PlotWidget& history_plot() const { return *opt_plot_cf_; }

    bool search_running() const;
    // Asks a running search to stop and waits for the design it is evaluating.
    void stop_search();

    // The designs the search of the store's settings evaluates, for its progress.
    static double total_steps();
    // The summary text of a finished search (or of the best design of a cancelled one).
    static QString summary(const Record& record);
    // The contour inputs of the optimum in a search's record; none when it holds no optimum.
    // The truncation of a TIC optimum becomes the one criterion in force.
    static std::optional<OptimumInputs> optimum_inputs(const Record& record);

signals:
    // A run was refused for a key whose field is not on this page (a gas, chamber or geometry
    // key of the contour page); the refusal is shown in the results box already.
    void input_refused(const QString& key);
    // "Apply optimum": the contour page is to take these inputs, switch to their method and
    // compute the contour.
    void apply_optimum(const vantorel::OptimumInputs& optimum);

private:
    void build_general_params();
    void build_method_params(const QString& method);
    QLayout* make_compact_range(const std::string& key_from, const Value& val_from, const std::string& key_to,
                                const Value& val_to);
    void on_method_changed(const QString& text);
    void update_geometric_envelope_state();
    void on_run();
    void on_cancel();
    void on_finished(const std::optional<vantorel::Record>& result, const QString& error);
    void show_refused_input(const InputError& e);

    QComboBox* opt_method_combo_ = nullptr;
    QCheckBox* opt_blasius_checkbox_ = nullptr;
    QCheckBox* opt_summerfield_checkbox_ = nullptr;
    QCheckBox* opt_recentre_checkbox_ = nullptr;
    std::vector<std::pair<QCheckBox*, const char*>> flag_boxes_;  // each switch box and its key
    QTabWidget* opt_param_tabs_ = nullptr;
    QWidget* opt_general_tab_ = nullptr;
    QWidget* opt_method_tab_ = nullptr;
    QFormLayout* opt_general_form_ = nullptr;
    QFormLayout* opt_method_form_ = nullptr;
    QWidget* opt_env_active_ = nullptr;
    QWidget* opt_env_max_length_ = nullptr;
    QWidget* opt_env_max_width_ = nullptr;
    QPushButton* opt_start_button_ = nullptr;
    QProgressBar* opt_progress_ = nullptr;
    QPushButton* opt_cancel_button_ = nullptr;
    QPushButton* opt_apply_button_ = nullptr;
    QLabel* opt_eta_label_ = nullptr;
    QTextEdit* opt_results_box_ = nullptr;
    PlotWidget* opt_plot_geom_ = nullptr;
    PlotWidget* opt_plot_cf_ = nullptr;
    CustomToolbar* opt_toolbar_geom_ = nullptr;
    CustomToolbar* opt_toolbar_cf_ = nullptr;
    OptimizationWorker* worker_ = nullptr;  // of the current run (deleted after it finished)
    QThread* opt_thread_ = nullptr;
    QElapsedTimer run_clock_;                       // since the current (or last) run started
    std::optional<OptimumInputs> optimum_;          // of the last search's record
    std::map<std::string, QWidget*> range_fields_;  // the ends of the search ranges shown, by key
    RefusedFieldMark refused_mark_;                 // the field of the last point_at
};

}  // namespace vantorel
