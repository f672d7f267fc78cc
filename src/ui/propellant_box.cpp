/*
 * Turns a propellant pair, mixture ratio, chamber pressure and γ model into gas values in the
 * parameter store. apply() takes the chamber state from the table at once or, for an exact choice,
 * starts a Python process whose answer reaches cea_finished() later; both ways end in fill(). cea_
 * is set while such a run is outstanding, and drop_cea() is what ends it and frees the Apply
 * button. filled_ remembers the values the gas was filled with, so that on_store_changed() notices
 * when one of them is changed afterwards and clears the store's propellant mark.
 */
#include "ui/propellant_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <stdexcept>
#include <utility>

#include "core/errors.h"
#include "core/format.h"
#include "io/parameter_table.h"
#include "io/parameters.h"
#include "io/propellants.h"
#include "ui/room_support.h"
#include "ui/store_watch.h"
#include "ui/vocabulary.h"

namespace vantorel {

PropellantBox::PropellantBox(QWidget* parent) : GroupBox(QStringLiteral("Propellants"), parent)
{
    auto* form = new QFormLayout(this);
    pair_combo_ = new QComboBox;
    // Filled before the combo's signal is connected; the range label gets its first text from
    // show_store_values() at the end of the constructor.
    for (const PropellantPair& p : propellant_table().pairs()) pair_combo_->addItem(qstr(p.name));
    of_field_ = new QDoubleSpinBox;
    // Set before the range: with the spin box's default of two decimals the lower limit 0.001
    // would be rounded to 0.
    of_field_->setDecimals(3);
    of_field_->setSingleStep(0.1);
    // The limit lifts the initial 0 to 0.001, and show_store_values() takes a value that low to
    // mean that no ratio has been chosen yet. It then proposes the middle of the pair's table:
    // limits of 2 and 6 give 4.
    of_field_->setRange(0.001, 1000.0);
    pressure_field_ = new QDoubleSpinBox;
    pressure_field_->setDecimals(0);
    pressure_field_->setRange(1.0, 1e9);
    pressure_field_->setSingleStep(100000.0);
    model_combo_ = new QComboBox;
    // The order matters: show_store_values() and choice_of_fields() take index 1 for Frozen and
    // index 0 for equilibrium.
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

// Ends a running process while the child widgets that drop_cea() touches still exist.
PropellantBox::~PropellantBox() { drop_cea(); }

void PropellantBox::show_pair_range()
{
    const PropellantPair* p = propellant_table().find(pair_combo_->currentText().toStdString());
    if (!p) return;
    range_->setText(qstr("Table: O/F " + format_general(p->of_min) + " to " + format_general(p->of_max) + ", " +
                         format_general(p->pressure_min) + " to " + format_general(p->pressure_max) + " Pa"));
}

void PropellantBox::show_store_values()
{
    // A CEA answer still to come was asked for other values than the store's now (a project
    // opened meanwhile): it must not overwrite them.
    if (cea_) {
        drop_cea();
        status_->clear();
    }
    const Parameters& store = parameters();
    const std::optional<PropellantChoice> choice = propellant_of_store(store);
    // Keeps setCurrentIndex() from calling show_pair_range() through the signal; it is called once
    // below, whether or not the index changes.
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
    // A store without a number here gives 0, which the field's range raises to 1.
    pressure_field_->setValue(store.get("CC_P").number().value_or(0.0));
    show_pair_range();
    // Rebuilt from the store, so that the gas values of an opened project are watched just like
    // those of a fresh fill. Without a choice the map stays empty and no edit counts as a
    // departure from it.
    filled_.clear();
    if (choice) {
        for (std::string_view key : propellant_filled_keys())
            filled_[std::string(key)] = store.get(key).number().value_or(0.0);
        status_->setText(qstr("Gas from " + propellant_description(*choice)));
    } else {
        status_->setText(QStringLiteral("Gas values typed by hand."));
    }
}

std::optional<PropellantChoice> PropellantBox::choice_of_fields()
{
    PropellantChoice choice;
    choice.pair = pair_combo_->currentText().toStdString();
    choice.of = of_field_->value();
    choice.chamber_pressure = pressure_field_->value();
    choice.model = model_combo_->currentIndex() == 1 ? GammaModel::Frozen : GammaModel::EquilibriumThroat;
    choice.exact = exact_box_->isChecked();
    if (!propellant_table().find(choice.pair)) {
        refuse("unknown propellant pair \"" + choice.pair + "\"");
        return std::nullopt;
    }
    return choice;
}

void PropellantBox::apply()
{
    if (cea_) return;  // Apply is disabled while CEA works
    const std::optional<PropellantChoice> choice = choice_of_fields();
    if (!choice) return;
    if (choice->exact) {
        ask_cea(*choice);
        return;
    }
    ChamberState state;
    try {
        // A state the table cannot give is thrown here, before fill(), so the store keeps its
        // values.
        state = propellant_table().state(choice->pair, choice->chamber_pressure, choice->of);
    } catch (const std::exception& e) {
        refuse(e.what());
        return;
    }
    fill(*choice, state);
}

void PropellantBox::ask_cea(const PropellantChoice& choice)
{
    // CEA takes a second or more (up to kCeaTimeoutMs): it runs as a process of its own while
    // the window goes on; the store is filled when it answers.
    cea_ = new QProcess(this);
    // The fields stay editable while CEA works; the answer is filled in with this copy, the choice
    // it was asked for.
    cea_choice_ = choice;
    cea_timed_out_ = false;
    connect(cea_, &QProcess::finished, this, &PropellantBox::cea_finished);
    connect(cea_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // a crash or a kill ends in `finished`
        // Read before drop_cea(), which sets cea_ to null.
        const QString reason = cea_->errorString();
        drop_cea();
        refuse("Exact (CEA) needs /usr/bin/python3, which did not start: " + reason.toStdString());
    });
    // A child of the process, so the timer goes when the process is deleted.
    auto* timer = new QTimer(cea_);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, process = cea_] {
        // drop_cea() deletes the process only later, so this timer can still fire after a drop,
        // when cea_ is null or already a newer run that must not be killed.
        if (cea_ != process) return;  // dropped meanwhile
        cea_timed_out_ = true;
        // The kill ends in cea_finished(), where the flag set above turns it into the time-out
        // message.
        cea_->kill();
    });
    timer->start(kCeaTimeoutMs);
    apply_button_->setEnabled(false);
    status_->setText(qstr("Asking CEA for the chamber state of " + propellant_description(choice) + "…"));
    const std::string_view script = embedded_cea_state_script();
    // The script goes in as the "-c" argument, which leaves standard input free for the request. A
    // failed start may be reported before start() returns, and its handler then sets cea_ to null,
    // hence the check that follows.
    cea_->start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromUtf8(script.data(), static_cast<qsizetype>(script.size()))});
    if (!cea_) return;  // Python did not start: the box says so
    // The pair can be dereferenced without a test because choice_of_fields() has already found it
    // in the table.
    cea_->write(QByteArray::fromStdString(
        cea_request_json(*propellant_table().find(choice.pair), choice.chamber_pressure, choice.of)));
    // Gives the script the end of its input, so that reading all of it can finish.
    cea_->closeWriteChannel();
}

void PropellantBox::cea_finished(int exit_code, QProcess::ExitStatus status)
{
    // Output, flag and choice are copied out first, because drop_cea() lets go of the process and
    // enables Apply again whichever way this method ends.
    const std::string answer = cea_->readAllStandardOutput().toStdString();
    const QString errors = QString::fromLocal8Bit(cea_->readAllStandardError()).trimmed();
    const bool timed_out = cea_timed_out_;
    const PropellantChoice choice = cea_choice_;
    drop_cea();
    // Tested before the answer is parsed: a killed process leaves an incomplete answer and an
    // abnormal exit, which would hide the real reason.
    if (timed_out) {
        refuse("CEA gave no answer within " + std::to_string(kCeaTimeoutMs / 1000) + " s");
        return;
    }
    ChamberState state;
    try {
        state = cea_answer_state(answer);
    } catch (const std::exception& e) {
        // The script's own reason; a crash of Python leaves its last line on stderr.
        std::string reason = e.what();
        // With exit code 1 and nothing on stderr this adds " (exit status 1)"; with a traceback it
        // adds the last line, which is not blank because the text was trimmed.
        if (status != QProcess::NormalExit || exit_code != 0)
            reason += errors.isEmpty() ? " (exit status " + std::to_string(exit_code) + ")"
                                       : " (" + errors.split('\n').last().toStdString() + ")";
        refuse(reason);
        return;
    }
    fill(choice, state);
}

void PropellantBox::drop_cea()
{
    if (!cea_) return;
    // cea_ is null from here on, so a second call returns at once and a late time-out sees that
    // its process was dropped.
    QProcess* process = std::exchange(cea_, nullptr);
    // Must come before the kill, or the end of the process would call cea_finished() with cea_
    // already null.
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(1000);
    }
    // Not a plain delete, since this also runs inside handlers of the process's own signals.
    process->deleteLater();
    apply_button_->setEnabled(true);
}

void PropellantBox::refuse(const std::string& reason)
{
    status_->setText(QStringLiteral("Not applied: ") + qstr(reason));
}

void PropellantBox::fill(const PropellantChoice& choice, const ChamberState& state)
{
    // Keeps on_store_changed() out while the values are written; it would compare them with the
    // previous fill still in filled_ and could clear the mark of the new one.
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
}

void PropellantBox::on_store_changed(const QString& key)
{
    if (applying_) return;
    const std::string name = key.toStdString();
    // Does not return afterwards, since the chamber pressure may also be one of the filled values
    // checked below.
    if (name == "CC_P") {
        const QSignalBlocker block(pressure_field_);
        pressure_field_->setValue(parameters().get("CC_P").number().value_or(0.0));
    }
    if (name == "propellant" && !propellant_of_store(parameters())) {
        // With the map empty, later edits of gas values end at the lookup below.
        filled_.clear();
        status_->setText(QStringLiteral("Gas values typed by hand."));
        return;
    }
    // The comparison after the lookup is exact: if the fill wrote 5000000 for a key, writing
    // 5000000 again keeps the mark, while 5000001 or a value that is no number clears it.
    const auto it = filled_.find(name);
    if (it == filled_.end()) return;
    // Another value than the fill's: the gas is the user's own from now on.
    if (parameters().get(name).number() != it->second) clear_propellant_mark(parameters());
}

}  // namespace vantorel
