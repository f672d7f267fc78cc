/*
 * Builds the tabbed form of nozzle parameters and keeps its fields in step with the shared
 * parameter store. The constructor builds the fixed pages once; show_method then rebuilds what
 * depends on the chosen method, and show_store_values refills the form after the store has changed
 * as a whole. User edits flow from field to store, while values set by the program go in silently,
 * so that they are not taken for edits. Two couplings sit on top: the arc radius follows the
 * throat radius at a remembered ratio, and the resolution field mirrors a second field handed in
 * through mirror_resolution.
 */
#include "ui/parameter_tabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "io/parameters.h"
#include "ui/propellant_box.h"
#include "ui/room_support.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"

namespace vantorel {

namespace {

// Separates the rows that come and go with the TOP method from the permanent geometry rows, so
// that remove_top_angle_rows deletes nothing else.
bool is_top_angle_key(std::string_view key)
{
    return std::find(TOP_ANGLE_KEYS.begin(), TOP_ANGLE_KEYS.end(), key) != TOP_ANGLE_KEYS.end();
}

}  // namespace

// The order of the build calls is the order of the tabs. The plot page has to come last, because
// show_method inserts the truncation page just before the last tab.
ParameterTabs::ParameterTabs(QWidget* parent) : QTabWidget(parent)
{
    // Every page's title stays visible: the form is as wide as its tab bar.
    setUsesScrollButtons(false);
    calc_tab_ = new QWidget;
    auto* calc_layout = new QVBoxLayout(calc_tab_);
    // The stretch keeps the form at the top: build_calc_params inserts at index 0, above it.
    calc_layout->addStretch();
    // Short page titles keep the form narrow; the hints say what each page holds.
    setTabToolTip(addTab(calc_tab_, QStringLiteral("Calculation")),
                  QStringLiteral("Calculation parameters: resolution, exit and initial Mach number"));
    build_flow_page();
    build_geometry_page();
    build_plot_page();
    // Inserted before "Plot" while TIC is the method.
    tic_trunc_tab_ = new QWidget(this);
    // The page is a child of this widget without being a tab yet; left visible, it would be drawn
    // over the tabs.
    tic_trunc_tab_->hide();
    // The layout attaches itself to the page; build_tic_truncation_tab gets it back through
    // layout() and relies on its being a QVBoxLayout.
    new QVBoxLayout(tic_trunc_tab_);
}

// Every row is also entered in flow_widgets_, through which the other methods find the label and
// field of a key.
void ParameterTabs::build_flow_page()
{
    // Flow properties, with the viscosity rows after the group's own keys.
    auto* flow_page = new QWidget;
    flow_form_ = new QFormLayout(flow_page);
    configure_form(flow_form_);
    // This is a copy, so that appending the viscosity keys leaves the shared group table
    // unchanged.
    std::vector<std::string_view> flow_keys = PARAMETER_GROUPS[0].keys;
    flow_keys.insert(flow_keys.end(), VISCOSITY_KEYS.begin(), VISCOSITY_KEYS.end());
    for (std::string_view key : flow_keys) {
        QWidget* label = key_label(key, display_name(key));
        QWidget* field = make_widget(std::string(key), store_value_or_zero(key));
        flow_form_->addRow(label, field);
        flow_widgets_[std::string(key)] = Row{label, field};
        if (std::find(VISCOSITY_KEYS.begin(), VISCOSITY_KEYS.end(), key) != VISCOSITY_KEYS.end())
            on_field_changed(field, this, [this] { emit viscosity_edited(); });
    }
    // The propellant box fills the gas rows above it; they show what it wrote.
    propellant_box_ = new PropellantBox;
    flow_form_->addRow(propellant_box_);
    // The rows are set silently because the values are in the store already; otherwise the
    // viscosity rows would report an edit that nobody made.
    connect(propellant_box_, &PropellantBox::applied, this, [this] {
        const Parameters& store = parameters();
        for (const auto& [key, row] : flow_widgets_) set_field_value_silently(row.field, store.get(key));
    });
    setTabToolTip(addTab(flow_page, qstr(PARAMETER_GROUPS[0].title)),
                  QStringLiteral("Flow properties: chamber state, gas, mass flow, viscosity"));
}

// The geometry group has to contain both rad_throat and rad_arc: the ratio and the connections at
// the end use the two field pointers without a check.
void ParameterTabs::build_geometry_page()
{
    // The arc radius has a link beside it: while on, it follows the throat radius.
    auto* geometry_page = new QWidget;
    geometry_form_ = new QFormLayout(geometry_page);
    configure_form(geometry_form_);
    for (std::string_view key : PARAMETER_GROUPS[1].keys) {
        // The radii are reals whatever kind the store holds: their fields are real fields.
        QWidget* field = make_widget(std::string(key), Value(store_value_or_zero(key).number().value_or(0.0)));
        QWidget* label = key_label(key, display_name(key));
        // The cast gives null for any other kind of field, which is why the field is built from a
        // real value above.
        if (key == "rad_throat") rad_throat_widget_ = dynamic_cast<CleanDoubleSpinBox*>(field);
        if (key != "rad_arc") {
            geometry_form_->addRow(label, field);
            continue;
        }
        rad_arc_widget_ = dynamic_cast<CleanDoubleSpinBox*>(field);
        arc_link_button_ = new QToolButton;
        arc_link_button_->setText(QStringLiteral("Link"));
        arc_link_button_->setCheckable(true);
        // Ticked before the toggled signal is connected, so the handler does not run while the
        // page is half built.
        arc_link_button_->setChecked(true);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(field);
        row->addWidget(arc_link_button_);
        geometry_form_->addRow(label, row);
    }
    // Takes the first ratio from the radii just filled in from the store, and sets the button's
    // first hint.
    adopt_arc_ratio();
    connect(rad_throat_widget_, &QDoubleSpinBox::valueChanged, this, &ParameterTabs::on_throat_radius_changed);
    // A change of the arc radius by the program is silent; every signalled one is typed.
    connect(rad_arc_widget_, &QDoubleSpinBox::valueChanged, this, [this] {
        if (arc_follows_throat()) adopt_arc_ratio();
    });
    // Linking again adopts the ratio of the radii shown, so switching the link on moves neither
    // field. The hint is refreshed for both states.
    connect(arc_link_button_, &QToolButton::toggled, this, [this](bool on) {
        if (on) adopt_arc_ratio();
        update_arc_link_hint();
    });
    addTab(geometry_page, qstr(PARAMETER_GROUPS[1].title));
}

void ParameterTabs::build_plot_page()
{
    // General switches on the left, one block per flow quantity on the right.
    auto* plot_page = new QWidget;
    auto* columns = new QHBoxLayout(plot_page);
    auto* left = new QVBoxLayout;
    for (std::string_view key : PLOT_LEFT_KEYS) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(display_name(key));
        label->setMinimumWidth(180);
        QWidget* field = make_widget(std::string(key), parameters().get(key));
        row->addWidget(label);
        row->addWidget(field);
        row->addStretch();
        left->addLayout(row);
        // These rows are plain layouts without a form to search, so this map is the way from a key
        // back to its field. set_flowfield_plot_enabled requires an entry for show_isolines, since
        // at() throws without one.
        plot_option_widgets_[std::string(key)] = field;
    }
    left->addStretch();
    columns->addLayout(left);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    columns->addWidget(line);
    // One quantity colours the net; its values are labelled where the labels fit.
    auto* right = new QVBoxLayout;
    auto* colour_row = new QHBoxLayout;
    auto* colour_label = new QLabel(QStringLiteral("Colour points by"));
    colour_by_ = new QComboBox;
    colour_by_->setObjectName(QStringLiteral("colour_by"));
    // The first entry carries no key, so quantity i sits at entry i + 1. show_stored_colouring
    // counts on this offset.
    colour_by_->addItem(QStringLiteral("Nothing (plain points)"), QString());
    for (const PlotQuantity& q : PLOT_QUANTITIES) colour_by_->addItem(qstr(q.name), qstr(q.main_key));
    colour_by_->setToolTip(QStringLiteral(
        "The flow quantity that colours the net points, with a colour bar (the pressure on a logarithmic scale)."));
    colour_label->setBuddy(colour_by_);
    colour_row->addWidget(colour_label);
    colour_row->addWidget(colour_by_);
    colour_row->addStretch();
    right->addLayout(colour_row);
    value_labels_ = new QCheckBox(QStringLiteral("Label point values"));
    value_labels_->setToolTip(
        QStringLiteral("The value of the colouring quantity beside each point, where it fits without overlapping "
                       "another label; zoom in to see more of them."));
    right->addWidget(value_labels_);
    // activated and clicked fire for the user's actions only, so setting these widgets from code
    // does not write to the store.
    connect(colour_by_, &QComboBox::activated, this, [this] { store_colouring(); });
    connect(value_labels_, &QCheckBox::clicked, this, [this] { store_colouring(); });
    show_stored_colouring();
    right->addStretch();
    columns->addLayout(right, 1);
    addTab(plot_page, qstr(PARAMETER_GROUPS[2].title));
}

// Adapts the form to a method and may be called repeatedly: the angle rows and the truncation page
// are taken out first, whatever the method before was, and then put back if the new one needs
// them.
void ParameterTabs::show_method(const QString& method)
{
    const bool tic = method == METHOD_TIC;
    const bool top = method == METHOD_TOP;
    remove_top_angle_rows();
    // The viscosity rows are hidden rather than removed, so their values and the pointers in
    // flow_widgets_ stay valid.
    for (std::string_view key : VISCOSITY_KEYS)
        flow_form_->setRowVisible(flow_widgets_.at(std::string(key)).field, tic || top);

    build_calc_params(method);

    // indexOf gives -1 while the page is not among the tabs. removeTab does not delete the page,
    // so the same widget can be filled anew and inserted again.
    const int truncation_index = indexOf(tic_trunc_tab_);
    if (truncation_index >= 0) removeTab(truncation_index);
    if (tic) {
        build_tic_truncation_tab();
        // With the four fixed pages count() is 4, so the page goes in at index 3 and the plot page
        // moves to 4.
        setTabToolTip(insertTab(count() - 1, tic_trunc_tab_, QStringLiteral("Truncation")),
                      QStringLiteral("Truncation criterion: where the ideal contour is cut"));
    }

    if (top) add_top_angle_rows();
}

// Replaces the whole form instead of single rows. The new fields start from the store, so a stored
// value survives the change of method.
void ParameterTabs::build_calc_params(const QString& method)
{
    // On the first call the pointer is null and the delete does nothing. Later it destroys the old
    // fields with the form, takes the form out of the page's layout and ends the old connections.
    delete calc_form_widget_;
    calc_form_widget_ = new QWidget;
    auto* form = new QFormLayout(calc_form_widget_);
    form->setContentsMargins(0, 0, 0, 0);  // the page's own margins, as on the other pages
    configure_form(form);
    // The old resolution field went with the form. The pointer stays null if the method's keys do
    // not include n_lines.
    calc_resolution_widget_ = nullptr;
    for (std::string_view key : calc_params_for(method.toStdString())) {
        QWidget* field = make_widget(std::string(key), store_value_or_zero(key));
        form->addRow(key_label(key, display_name(key)), field);
        if (key == "n_lines") {
            calc_resolution_widget_ = field;
            on_field_changed(field, this,
                             [this, field] { sync_resolution_from_calc(field_value(field).value_or(0.0)); });
        }
    }
    static_cast<QVBoxLayout*>(calc_tab_->layout())->insertWidget(0, calc_form_widget_);
}

// Rebuilds the page with one row per criterion: box, label and field. It ends with
// max_length_percent ticked at 30, so building the page also writes to the store.
void ParameterTabs::build_tic_truncation_tab()
{
    auto* layout = static_cast<QVBoxLayout*>(tic_trunc_tab_->layout());
    // takeAt hands over the layout item but not its widget, so both are deleted here. For the
    // stretch widget() is null, and deleting null does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The rows these pointers led to have just been deleted.
    tic_widgets_.clear();

    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);  // the page's own margins, as on the other pages
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const KeyText& criterion : TIC_CRITERIA) {
        const std::string key(criterion.key);
        auto* box = new QCheckBox;
        auto* field = new CleanDoubleSpinBox(store_value_or_zero(key).number().value_or(0.0));
        field->setRange(-1e12, 1e12);
        // Matches the box, which starts unticked; handle_tic_toggle enables the field together
        // with its tick.
        field->setEnabled(false);
        grid->addWidget(box, row, 0);
        grid->addWidget(key_label(criterion.key, qstr(criterion.text)), row, 1);
        grid->addWidget(field, row, 2);
        connect(box, &QCheckBox::toggled, this,
                [this, key, field](bool state) { handle_tic_toggle(state, key, field); });
        // Connected after the field received its stored value, so filling it in does not write
        // back.
        connect(field, &QDoubleSpinBox::valueChanged, this, [key](double v) { parameters().set(key, v); });
        tic_widgets_[key] = TruncationRow{box, field};
        ++row;
    }
    grid->setColumnStretch(3, 1);
    layout->addWidget(rows);

    const TruncationRow& percent = tic_widgets_.at("max_length_percent");
    // The tick runs handle_tic_toggle, which enables the field and stores its present value;
    // setValue then stores 30. If the field already held 30, setValue signals nothing, but the
    // tick has stored it. A value to be kept for max_length_percent therefore has to be written
    // after show_method has built this page.
    percent.checkbox->setChecked(true);
    percent.field->setValue(30);
    layout->addStretch();
}

// Does not check for existing rows: callers run remove_top_angle_rows first, or the angles would
// appear twice.
void ParameterTabs::add_top_angle_rows()
{
    for (std::string_view key : TOP_ANGLE_KEYS)
        geometry_form_->addRow(key_label(key, display_name(key)),
                               make_widget(std::string(key), store_value_or_zero(key)));
}

void ParameterTabs::remove_top_angle_rows()
{
    // Goes from the last row up, because removeRow moves the later rows down by one: counting up
    // would skip the second of two neighbouring angle rows. removeRow also deletes the label and
    // the field.
    for (int row = geometry_form_->rowCount() - 1; row >= 0; --row)
        if (is_top_angle_key(row_key(geometry_form_, row))) geometry_form_->removeRow(row);
}

// Makes the ticked criterion the only ticked one. A ticked criterion stores its field's value and
// an unticked one stores 0, which show_store_values reads as not in force. The field keeps its
// number while off, so ticking it again restores that value. Unticking the last box leaves no
// criterion ticked.
void ParameterTabs::handle_tic_toggle(bool state, const std::string& key, CleanDoubleSpinBox* field)
{
    field->setEnabled(state);
    parameters().set(key, state ? Value(field->value()) : Value(0));
    if (!state) return;
    // Unticking a box that was on calls this method again for its key: with max_length_percent on
    // at 30, ticking another criterion stores that one's value first, then 0 for
    // max_length_percent. The inner call returns at the check above, so it does not go deeper. A
    // box that is already off signals nothing.
    for (auto& [other_key, row] : tic_widgets_)
        if (other_key != key) row.checkbox->setChecked(false);
}

// Turns the single choice into a pair of flags per quantity, so that at most one quantity is on
// after each call. With nothing chosen all flags become false and the label box is disabled but
// keeps its tick, which counts again once a quantity is chosen.
void ParameterTabs::store_colouring()
{
    const QString chosen = colour_by_->currentData().toString();
    value_labels_->setEnabled(colour_by_->isEnabled() && !chosen.isEmpty());
    Parameters& store = parameters();
    for (const PlotQuantity& q : PLOT_QUANTITIES) {
        const bool this_one = qstr(q.main_key) == chosen;
        store.set(q.main_key, this_one);
        store.set(q.point_key, this_one && value_labels_->isChecked());
    }
}

// Reads the flags back into the two widgets without writing to the store. If several quantities
// are on, the first in the table is shown, and the others stay set until the next choice is
// stored.
void ParameterTabs::show_stored_colouring()
{
    int index = 0;  // nothing
    bool labels = false;
    for (std::size_t i = 0; i < PLOT_QUANTITIES.size(); ++i) {
        if (!store_flag(std::string(PLOT_QUANTITIES[i].main_key).c_str())) continue;
        // Steps over the entry for no colouring: quantity 0 is entry 1.
        index = static_cast<int>(i) + 1;
        labels = store_flag(std::string(PLOT_QUANTITIES[i].point_key).c_str());
        break;
    }
    const QSignalBlocker block_combo(colour_by_);
    const QSignalBlocker block_box(value_labels_);
    colour_by_->setCurrentIndex(index);
    value_labels_->setChecked(labels);
    value_labels_->setEnabled(colour_by_->isEnabled() && index > 0);
}

// Disabling also clears the colouring in the store, not only on the page, so enabling again starts
// with nothing chosen instead of the earlier quantity.
void ParameterTabs::set_flowfield_plot_enabled(bool enabled)
{
    // The parabola alone has no net to colour.
    colour_by_->setEnabled(enabled);
    if (QWidget* isolines = plot_option_widgets_.at("show_isolines")) isolines->setEnabled(enabled);
    if (!enabled) {
        const QSignalBlocker block_combo(colour_by_);
        const QSignalBlocker block_box(value_labels_);
        colour_by_->setCurrentIndex(0);
        value_labels_->setChecked(false);
        // Setting the two widgets by code stores nothing, so the cleared choice is written
        // explicitly.
        store_colouring();
    }
    value_labels_->setEnabled(enabled && colour_by_->currentIndex() > 0);
}

// Judges the fields as shown, not the store. A field without a readable number counts as 0 and so
// makes the pair invalid.
bool ParameterTabs::viscosity_valid() const
{
    return field_value(flow_widgets_.at("mu_0").field).value_or(0.0) > 0.0 &&
           field_value(flow_widgets_.at("S").field).value_or(0.0) > 0.0;
}

void ParameterTabs::set_viscosity_enabled(bool enabled)
{
    for (std::string_view key : VISCOSITY_KEYS) flow_widgets_.at(std::string(key)).field->setEnabled(enabled);
}

void ParameterTabs::on_throat_radius_changed(double value)
{
    // The throat radius is stored in any case, also when it is not positive or the link is off;
    // only the arc depends on the check below.
    parameters().set("rad_throat", value);
    // No throat, no arc: a radius of 0 or below leaves the arc and the ratio as they are.
    if (!arc_follows_throat() || !(value > 0.0)) return;
    // With a ratio of 0.4, a throat radius changed from 10 to 20 takes the arc from 4 to 8.
    const double arc = arc_ratio_ * value;
    // A signalled change would run the arc field's handler and adopt a new ratio from the number
    // shown, which may be rounded, so the ratio could drift with each step. The store gets the
    // unrounded product.
    set_field_value_silently(rad_arc_widget_, Value(arc));
    parameters().set("rad_arc", arc);
}

bool ParameterTabs::arc_follows_throat() const { return arc_link_button_->isChecked(); }

void ParameterTabs::adopt_arc_ratio()
{
    // An arc of 5 at a throat of 20 gives 0.25. The finite check below covers a quotient too large
    // for a double, such as 1e300 / 1e-300.
    const double throat = rad_throat_widget_->value(), arc = rad_arc_widget_->value();
    // Only two positive radii give a ratio; otherwise the last one stays.
    if (throat > 0.0 && arc > 0.0 && std::isfinite(arc / throat)) arc_ratio_ = arc / throat;
    update_arc_link_hint();
}

void ParameterTabs::update_arc_link_hint()
{
    const QString ratio = QString::fromStdString(format_general(arc_ratio_));
    arc_link_button_->setToolTip(
        arc_follows_throat()
            ? QStringLiteral("Linked: the throat arc radius follows the throat radius at the ratio arc / throat = ") +
                  ratio + QStringLiteral(".\nA typed arc radius sets a new ratio. Click to unlink.")
            : QStringLiteral("Not linked: the throat radius leaves the throat arc radius as it is.\nClick to link "
                             "them at the ratio of the values shown."));
}

// Pairs a resolution field from outside this form with the one on the calculation page. Only the
// pointer is kept, so the field has to stay alive as long as either of the two can be edited. A
// second call would change the target but leave the first field's connection in place.
void ParameterTabs::mirror_resolution(QWidget* field)
{
    mirrored_resolution_widget_ = field;
    on_field_changed(field, this, [this, field] { sync_resolution_from_opt(field_value(field).value_or(0.0)); });
}

// The store takes the field's own stored form rather than `value`, which is 0 when the field has
// no readable number.
void ParameterTabs::sync_resolution_from_calc(double value)
{
    parameters().set("n_lines", field_store_value(calc_resolution_widget_));
    // Silent, because a signalled change would call sync_resolution_from_opt, and the two fields
    // would answer each other.
    set_field_value_silently(mirrored_resolution_widget_, Value(value));
}

// The same in the other direction; the target is the field of the latest build_calc_params, since
// each rebuild replaces it.
void ParameterTabs::sync_resolution_from_opt(double value)
{
    parameters().set("n_lines", field_store_value(mirrored_resolution_widget_));
    set_field_value_silently(calc_resolution_widget_, Value(value));
}

// Refills the fields from the store. `method` decides only the calculation rows and the angle rows
// here; the truncation page and the visibility of the viscosity rows are changed by show_method
// alone.
void ParameterTabs::show_store_values(const QString& method)
{
    const Parameters& store = parameters();
    for (const auto& [key, row] : flow_widgets_)
        if (store.has(key)) set_field_value_silently(row.field, store.get(key));
    propellant_box_->show_store_values();
    for (const auto& [key, row] : tic_widgets_) {
        // A criterion the store does not hold keeps what its row shows.
        if (!store.has(key)) continue;
        const Value value = store.get(key);
        set_field_value_silently(row.field, value);
        // The criterion's box shows whether the loaded criterion is in force.
        const bool active = value.number().value_or(0.0) != 0.0;
        // Blocked, because handle_tic_toggle would write to the store and untick other rows in the
        // middle of the refill. The enabling it would have done follows by hand: a stored 30 ticks
        // the box and enables the field, a stored 0 does the opposite.
        const QSignalBlocker block(row.checkbox);
        row.checkbox->setChecked(active);
        row.field->setEnabled(active);
    }
    show_stored_colouring();
    set_field_value_silently(rad_throat_widget_, store.get("rad_throat"));
    set_field_value_silently(rad_arc_widget_, store.get("rad_arc"));
    // The link keeps the ratio of the values loaded.
    adopt_arc_ratio();

    // The rows that a method change builds from the store, and the remaining switches, show
    // the stored values too.
    for (const auto& [key, field] : plot_option_widgets_) set_field_value_silently(field, store.get(key));
    build_calc_params(method);
    // The angle rows are rebuilt rather than refilled, since new rows read the store; removing
    // them first prevents doubles.
    remove_top_angle_rows();
    if (method == METHOD_TOP) add_top_angle_rows();
    // Null until mirror_resolution has been called.
    if (mirrored_resolution_widget_) set_field_value_silently(mirrored_resolution_widget_, store.get("n_lines"));
}

// Searches the maps first, then the colouring widgets, then the two forms, and gives null for an
// unknown key. The colouring flags have no fields of their own: each main key leads to the combo
// box and each point key to the label box. A truncation field is found even while its page is not
// among the tabs.
QWidget* ParameterTabs::field(std::string_view key) const
{
    const std::string name(key);
    if (const auto it = flow_widgets_.find(name); it != flow_widgets_.end()) return it->second.field;
    if (const auto it = tic_widgets_.find(name); it != tic_widgets_.end()) return it->second.field;
    if (const auto it = plot_option_widgets_.find(name); it != plot_option_widgets_.end()) return it->second;
    for (const PlotQuantity& q : PLOT_QUANTITIES) {
        if (q.main_key == key) return colour_by_;
        if (q.point_key == key) return value_labels_;
    }
    if (QWidget* geometry = row_field(geometry_form_, key)) return geometry;
    return calc_form_widget_ ? row_field(static_cast<QFormLayout*>(calc_form_widget_->layout()), key) : nullptr;
}

bool ParameterTabs::point_at(std::string_view key)
{
    // A viscosity row of the ideal nozzle is hidden; the truncation page is no page while
    // another method is chosen.
    return refused_mark_.show(*this, field(key));
}

// Null for a key that is no criterion, and for every key until the truncation page has first been
// built.
QCheckBox* ParameterTabs::truncation_box(std::string_view key) const
{
    const auto it = tic_widgets_.find(std::string(key));
    return it != tic_widgets_.end() ? it->second.checkbox : nullptr;
}

// Lists the keys in row order. The angle keys follow the permanent rows, and only while
// add_top_angle_rows has them in the form.
QStringList ParameterTabs::geometry_keys() const
{
    QStringList keys;
    for (int row = 0; row < geometry_form_->rowCount(); ++row)
        keys << QString::fromStdString(row_key(geometry_form_, row));
    return keys;
}

}  // namespace vantorel
