#pragma once
// The "Propellants" box of the flow page: a propellant pair, its mixture ratio O/F, the chamber
// pressure and the gamma model; "Apply" fills the store's gas keys (CC_P, CC_T, R_spec, gamma,
// mu_0, T_ref) with the pair's chamber state and marks the store with the choice. A later edit
// of one of those keys to another value than the fill wrote takes the mark off: the gas is then
// the user's own.
//
// The state comes from the program's table, or with "Exact chamber state" from NASA CEA itself: the
// script tools/propellants/cea_state.py (compiled into the program) runs in /usr/bin/python3
// with the rocketcea package, the request as JSON on its stdin.

#include <QProcess>

#include <map>
#include <optional>
#include <string>

#include "io/propellants.h"
#include "ui/widgets.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace vantorel {

class PropellantBox : public GroupBox {
    Q_OBJECT
public:
    explicit PropellantBox(QWidget* parent = nullptr);
    // A CEA process still running is stopped first: its end must not reach a box half gone.
    ~PropellantBox() override;

    // Shows the choice the store records; a recorded choice claims the gas keys' values as they
    // are now (a loaded project's).
    void show_store_values();

    // "Apply": fills the store with the table's state and emits applied(), or shows in the box
    // why not. With "Exact chamber state" CEA is asked on a process of its own: the window goes
    // on, Apply is disabled until the answer came, and then the store is filled (or the reason
    // shown). Opening another design (show_store_values) drops an answer still to come.
    void apply();
    // CEA is working on an exact state.
    bool asking_cea() const { return cea_ != nullptr; }

    QComboBox* pair_combo() const { return pair_combo_; }
    QDoubleSpinBox* of_field() const { return of_field_; }
    QDoubleSpinBox* pressure_field() const { return pressure_field_; }
    QComboBox* model_combo() const { return model_combo_; }
    QCheckBox* exact_box() const { return exact_box_; }
    QPushButton* apply_button() const { return apply_button_; }
    QLabel* status_label() const { return status_; }

    // Seconds the CEA process may take before it is stopped.
    static constexpr int kCeaTimeoutMs = 30000;

signals:
    // The gas keys were filled; the flow page shows their new values.
    void applied();

private:
    void on_store_changed(const QString& key);
    void show_pair_range();
    // The choice the fields hold; none (the reason shown) for a pair the table does not know.
    std::optional<PropellantChoice> choice_of_fields();
    void ask_cea(const PropellantChoice& choice);
    void cea_finished(int exit_code, QProcess::ExitStatus status);
    // Ends the CEA process (if it still runs) and lets Apply be pressed again.
    void drop_cea();
    void refuse(const std::string& reason);
    void fill(const PropellantChoice& choice, const ChamberState& state);

    QComboBox* pair_combo_ = nullptr;
    QDoubleSpinBox* of_field_ = nullptr;
    QDoubleSpinBox* pressure_field_ = nullptr;
    QComboBox* model_combo_ = nullptr;
    QCheckBox* exact_box_ = nullptr;
    QPushButton* apply_button_ = nullptr;
    QLabel* range_ = nullptr;
    QLabel* status_ = nullptr;
    // The values the last fill wrote (or a loaded project holds) while the store is marked.
    std::map<std::string, double> filled_;
    bool applying_ = false;
    QProcess* cea_ = nullptr;      // while CEA works
    PropellantChoice cea_choice_;  // what it was asked for
    bool cea_timed_out_ = false;
};

}  // namespace vantorel
