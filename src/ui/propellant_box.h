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

#include <QGroupBox>

#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace vantorel {

struct ChamberState;
struct PropellantPair;

class PropellantBox : public QGroupBox {
    Q_OBJECT
public:
    explicit PropellantBox(QWidget* parent = nullptr);

    // Shows the choice the store records; a recorded choice claims the gas keys' values as they
    // are now (a loaded project's).
    void show_store_values();

    // Fills the store as "Apply" does; false (with the reason shown in the box) when the state
    // cannot be had.
    bool apply();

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
    ChamberState exact_state(const PropellantPair& pair, double pressure, double of) const;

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
};

}  // namespace vantorel
