#include "ui/propellant_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>

#include <stdexcept>

#include "core/errors.h"
#include "core/format.h"
#include "io/parameter_table.h"
#include "io/parameters.h"
#include "io/propellants.h"
#include "ui/room_support.h"
#include "ui/store_watch.h"
#include "ui/vocabulary.h"

namespace vantorel {


PropellantBox::PropellantBox(QWidget* parent) : QGroupBox(QStringLiteral("Propellants"), parent)
{
    auto* form = new QFormLayout(this);
    pair_combo_ = new QComboBox;
    for (const PropellantPair& p : propellant_table().pairs()) pair_combo_->addItem(qstr(p.name));
    of_field_ = new QDoubleSpinBox;
    of_field_->setDecimals(3);
    of_field_->setSingleStep(0.1);
    of_field_->setRange(0.001, 1000.0);
    pressure_field_ = new QDoubleSpinBox;
    pressure_field_->setDecimals(0);
    pressure_field_->setRange(1.0, 1e9);
    pressure_field_->setSingleStep(100000.0);
    model_combo_ = new QComboBox;
    model_combo_->addItem(QStringLiteral("Equilibrium at the throat"), QStringLiteral("equilibrium"));
    model_combo_->addItem(QStringLiteral("Frozen"), QStringLiteral("frozen"));
    model_combo_->setToolTip(param_tooltip("propellant_gamma_model"));
    exact_box_ = new QCheckBox(display_name("propellant_exact"));
    exact_box_->setToolTip(param_tooltip("propellant_exact"));
    apply_button_ = new QPushButton(QStringLiteral("Apply"));
    apply_button_->setToolTip(
        QStringLiteral("Fill chamber pressure and temperature, gas constant, γ and the reference viscosity "
                       "(at T_ref = T0) with the pair's chamber state."));
    range_ = new QLabel;
    status_ = new QLabel;
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Pair"), pair_combo_);
    form->addRow(QString(), range_);
    form->addRow(display_name("propellant_OF"), of_field_);
    form->addRow(QStringLiteral("Chamber pressure [Pa]"), pressure_field_);
    form->addRow(QStringLiteral("γ model"), model_combo_);
    form->addRow(exact_box_, apply_button_);
    form->addRow(status_);

    connect(pair_combo_, &QComboBox::currentIndexChanged, this, &PropellantBox::show_pair_range);
    connect(apply_button_, &QPushButton::clicked, this, [this] { apply(); });
    auto* watch = new StoreWatch(this);
    connect(watch, &StoreWatch::changed, this, &PropellantBox::on_store_changed);
    show_store_values();
}

void PropellantBox::show_pair_range()
{
    const PropellantPair* p = propellant_table().find(pair_combo_->currentText().toStdString());
    if (!p) return;
    range_->setText(qstr("Table: O/F " + format_general(p->of_min) + " to " + format_general(p->of_max) + ", " +
                         format_general(p->pressure_min) + " to " + format_general(p->pressure_max) + " Pa"));
}

void PropellantBox::show_store_values()
{
    const Parameters& store = parameters();
    const std::optional<PropellantChoice> choice = propellant_of_store(store);
    const QSignalBlocker block(pair_combo_);
    if (choice) {
        const int index = pair_combo_->findText(qstr(choice->pair));
        if (index >= 0) pair_combo_->setCurrentIndex(index);
        of_field_->setValue(choice->of);
        model_combo_->setCurrentIndex(choice->model == GammaModel::Frozen ? 1 : 0);
        exact_box_->setChecked(choice->exact);
    } else if (of_field_->value() <= 0.001) {
        // A first choice in the middle of the pair's table.
        if (const PropellantPair* p = propellant_table().find(pair_combo_->currentText().toStdString()))
            of_field_->setValue(0.5 * (p->of_min + p->of_max));
    }
    pressure_field_->setValue(store.get("CC_P").number().value_or(0.0));
    show_pair_range();
    filled_.clear();
    if (choice) {
        for (std::string_view key : propellant_filled_keys())
            filled_[std::string(key)] = store.get(key).number().value_or(0.0);
        status_->setText(qstr("Gas from " + propellant_description(*choice)));
    } else {
        status_->setText(QStringLiteral("Gas values typed by hand."));
    }
}

ChamberState PropellantBox::exact_state(const PropellantPair& pair, double pressure, double of) const
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(embedded_cea_state_script().data(),
                                                          static_cast<qsizetype>(embedded_cea_state_script().size()))});
    if (!python.waitForStarted(5000))
        throw CalculationError("Exact (CEA) needs /usr/bin/python3, which did not start: " +
                               python.errorString().toStdString());
    python.write(QByteArray::fromStdString(cea_request_json(pair, pressure, of)));
    python.closeWriteChannel();
    if (!python.waitForFinished(kCeaTimeoutMs)) {
        python.kill();
        python.waitForFinished(1000);
        throw CalculationError("CEA gave no answer within " + std::to_string(kCeaTimeoutMs / 1000) + " s");
    }
    return cea_answer_state(python.readAllStandardOutput().toStdString());
}

bool PropellantBox::apply()
{
    PropellantChoice choice;
    choice.pair = pair_combo_->currentText().toStdString();
    choice.of = of_field_->value();
    choice.chamber_pressure = pressure_field_->value();
    choice.model = model_combo_->currentIndex() == 1 ? GammaModel::Frozen : GammaModel::EquilibriumThroat;
    choice.exact = exact_box_->isChecked();
    ChamberState state;
    try {
        const PropellantPair* pair = propellant_table().find(choice.pair);
        if (!pair) throw CalculationError("unknown propellant pair \"" + choice.pair + "\"");
        state = choice.exact ? exact_state(*pair, choice.chamber_pressure, choice.of)
                             : propellant_table().state(choice.pair, choice.chamber_pressure, choice.of);
    } catch (const std::exception& e) {
        status_->setText(QStringLiteral("Not applied: ") + qstr(e.what()));
        return false;
    }
    applying_ = true;
    const auto written = apply_propellant(parameters(), choice, state);
    applying_ = false;
    filled_.clear();
    std::string text = "Gas from " + propellant_description(choice) + ":";
    for (const auto& [key, value] : written) {
        filled_[key] = value;
        text += "\n" + key + " = " + format_general(value);
    }
    text += "\nc* = " + format_general(state.cstar) + " m/s";
    status_->setText(qstr(text));
    emit applied();
    return true;
}

void PropellantBox::on_store_changed(const QString& key)
{
    if (applying_) return;
    const std::string name = key.toStdString();
    if (name == "CC_P") {
        const QSignalBlocker block(pressure_field_);
        pressure_field_->setValue(parameters().get("CC_P").number().value_or(0.0));
    }
    if (name == "propellant" && !propellant_of_store(parameters())) {
        filled_.clear();
        status_->setText(QStringLiteral("Gas values typed by hand."));
        return;
    }
    const auto it = filled_.find(name);
    if (it == filled_.end()) return;
    // Another value than the fill's: the gas is the user's own from now on.
    if (parameters().get(name).number() != it->second) clear_propellant_mark(parameters());
}

}  // namespace vantorel
