#pragma once
// The "Trade study" page: up to two varied keys with their ranges, the method and the boundary
// layer; the study of the store's design (a copy taken at Start) runs on a worker thread with
// progress, time to go and cancel; then the landscape of the chosen column and the table of
// rows, which "Save table…" writes as a sweep CSV file.

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <optional>

#include "sweep/sweep.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QTextEdit;
class QThread;

namespace vantorel {

class CustomToolbar;
class PlotWidget;
class TradeStudyWorker;

class TradeStudyRoom : public QWidget {
    Q_OBJECT
public:
    explicit TradeStudyRoom(QWidget* parent = nullptr);
    // Waits for a study thread that is still running.
    ~TradeStudyRoom() override;

    // The boundary-layer box and each axis's proposed range from the store (another design).
    void show_store_values();

    // The fields of one varied key (0: x, 1: y). The second key's box offers "(none)" first.
    struct AxisFields {
        QComboBox* key = nullptr;
        QLineEdit* from = nullptr;
        QLineEdit* to = nullptr;
        QSpinBox* count = nullptr;
    };
    const AxisFields& axis_fields(int axis) const { return axes_[axis]; }
    QComboBox* method_combo() const { return method_combo_; }
    QCheckBox* boundary_layer_box() const { return boundary_layer_box_; }
    QComboBox* column_combo() const { return column_combo_; }
    QPushButton* start_button() const { return start_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }
    QPushButton* save_button() const { return save_button_; }
    PlotWidget& landscape_plot() const { return *plot_; }
    QTableView* table_view() const { return table_view_; }
    int progress() const;
    // The line under the progress bar: the time to go, or how the study ended.
    QString status_text() const;
    // What the results box says: the optimum, or why the study did not run.
    QString message_text() const;
    // The rows of the last study (those done before a cancel); none before one ran.
    const std::optional<SweepTable>& table() const { return table_; }

    // The study the fields describe over the store as it is now (a copy of its set values);
    // none when an axis cannot be studied: the field is then marked as refused and the
    // results box says why, in the words of the field.
    std::optional<SweepStudy> study_from_fields();

    bool study_running() const;
    // Asks a running study to stop and waits for the designs under way.
    void stop_study();
    // Writes the table as a sweep CSV file, whole or not at all; false (told in a message box)
    // when it cannot be written or there is no table.
    bool save_table(const std::filesystem::path& path);

    // The keys a study may vary, in the order of the key boxes.
    static const std::vector<const char*>& study_keys();

private:
    QWidget* build_axis_row(int axis);
    void propose_range(int axis);
    void on_start();
    void on_cancel();
    void on_finished(const std::vector<vantorel::SweepRow>& rows, bool cancelled, const QString& error);
    void show_landscape();
    void fill_table();
    void save_table_interactively();

    AxisFields axes_[2];
    QComboBox* method_combo_ = nullptr;
    QCheckBox* boundary_layer_box_ = nullptr;
    QComboBox* column_combo_ = nullptr;
    QPushButton* start_button_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QLabel* eta_label_ = nullptr;
    QTextEdit* message_box_ = nullptr;
    QPushButton* save_button_ = nullptr;
    PlotWidget* plot_ = nullptr;
    CustomToolbar* toolbar_ = nullptr;
    QTableView* table_view_ = nullptr;
    QStandardItemModel* table_model_ = nullptr;
    TradeStudyWorker* worker_ = nullptr;  // of the current run (deleted after it finished)
    QThread* thread_ = nullptr;
    QElapsedTimer run_clock_;
    std::optional<SweepStudy> running_study_;  // what the current (or last) run evaluates
    std::optional<SweepTable> table_;
};

}  // namespace vantorel
