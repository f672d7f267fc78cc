#pragma once
// The parameter pages of the contour tab: the chosen method's calculation parameters, flow
// properties, geometry, the TIC truncation criterion and the plot switches. Every field writes
// its store key when it changes; the pages follow the method that the contour tab shows.

#include <QStringList>
#include <QTabWidget>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/input_errors.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QToolButton;

namespace vantorel {

class CleanDoubleSpinBox;
class PropellantBox;

class ParameterTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit ParameterTabs(QWidget* parent = nullptr);

    // Builds the pages of `method` ("Ideal Nozzle", "TIC" or "TOP"): its calculation
    // parameters, the truncation page of TIC, the wall angle rows of TOP, and the viscosity
    // rows that only the viscous methods show.
    void show_method(const QString& method);
    // The flow quantities of the "Plot" page; disabled, they are unticked and their keys false.
    void set_flowfield_plot_enabled(bool enabled);
    // Reference viscosity and Sutherland constant both above zero.
    bool viscosity_valid() const;
    void set_viscosity_enabled(bool enabled);
    // Makes `field` (an n_lines field elsewhere) and the "Resolution" of the calculation
    // parameters show the same value, whichever is edited.
    void mirror_resolution(QWidget* field);
    // Shows the store's values on every page, the pages of `method` built anew.
    void show_store_values(const QString& method);

    // The input field of a key on any page (for a truncation criterion, its number), or null.
    QWidget* field(std::string_view key) const;
    // The box that puts a truncation criterion in force, or null.
    QCheckBox* truncation_box(std::string_view key) const;
    // The keys of the "Geometry" rows, top to bottom.
    QStringList geometry_keys() const;
    // Shows the page that holds the field of `key`, marks the field as refused and gives it the
    // focus (the mark goes with its next edit, or with the next call); false where no page
    // shows a field of the key.
    bool point_at(std::string_view key);

    // The link beside the throat arc radius: while it is on, the arc radius follows the throat
    // radius at the ratio arc / throat that the link last took (from the values shown when it
    // was switched on or loaded, and from each arc radius typed since).
    bool arc_follows_throat() const;
    QToolButton* arc_link_button() const { return arc_link_button_; }
    // The "Propellants" box of the flow page.
    PropellantBox* propellant_box() const { return propellant_box_; }

signals:
    // A viscosity field changed; its key is written already.
    void viscosity_edited();

private:
    void build_flow_page();
    void build_geometry_page();
    void build_plot_page();
    void build_calc_params(const QString& method);
    void build_tic_truncation_tab();
    void add_top_angle_rows();
    void remove_top_angle_rows();
    void handle_tic_toggle(bool state, const std::string& key, CleanDoubleSpinBox* field);
    // Writes the colouring quantity chosen and its value-label switch to the store: the
    // chosen quantity's keys as shown, every other quantity's keys false.
    void store_colouring();
    // Shows the store's colouring: the first quantity switched on, or none.
    void show_stored_colouring();
    void on_throat_radius_changed(double value);
    void adopt_arc_ratio();
    void update_arc_link_hint();
    void sync_resolution_from_calc(double value);
    void sync_resolution_from_opt(double value);

    struct Row {
        QWidget* label;
        QWidget* field;
    };
    struct TruncationRow {
        QCheckBox* checkbox;
        CleanDoubleSpinBox* field;
    };

    QWidget* calc_tab_ = nullptr;
    QWidget* calc_form_widget_ = nullptr;
    QWidget* calc_resolution_widget_ = nullptr;
    QWidget* mirrored_resolution_widget_ = nullptr;
    QWidget* tic_trunc_tab_ = nullptr;
    QFormLayout* flow_form_ = nullptr;
    PropellantBox* propellant_box_ = nullptr;
    QFormLayout* geometry_form_ = nullptr;
    CleanDoubleSpinBox* rad_throat_widget_ = nullptr;
    CleanDoubleSpinBox* rad_arc_widget_ = nullptr;
    QToolButton* arc_link_button_ = nullptr;
    double arc_ratio_ = 1.0;         // arc / throat while linked, positive and finite (taken at start)
    RefusedFieldMark refused_mark_;  // the field of the last point_at
    std::map<std::string, Row> flow_widgets_;
    std::map<std::string, TruncationRow> tic_widgets_;
    QComboBox* colour_by_ = nullptr;                       // "Nothing", then PLOT_QUANTITIES in order
    QCheckBox* value_labels_ = nullptr;                    // the point switch of the chosen quantity
    std::map<std::string, QWidget*> plot_option_widgets_;  // left column of "Plot"
};

}  // namespace vantorel
