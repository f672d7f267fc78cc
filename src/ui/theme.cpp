/*
 * Holds two complete style sheets and sets one of them on the whole application.
 * apply_system_theme asks is_windows_dark_mode for the theme and hands the answer to
 * apply_style_sheet, which replaces the sheet set before. Since nothing carries over from one
 * sheet to the other, a rule that both themes need has to be written in both. Widgets opt in to
 * special looks through the object name "dangerButton" and the property "refused".
 */
#include "ui/theme.h"

#include <QApplication>
#include <QSettings>
#include <QVariant>

namespace vantorel {

// A field whose value a run refused (ui/input_errors) has a red border, focused or not: the
// rule comes after the focus rule, which it would otherwise lose to.
const char* const LIGHT_STYLE = R"(
QMainWindow { background: #d9dadd; }
QGroupBox {
    background: #e4e5e8; border: 1px solid #a8abb0; border-radius: 8px; margin-top: 18px; font-weight: 600;
}
QGroupBox::title { subcontrol-origin: margin; left: 12px; top: 6px; padding: 0px 6px 0px 6px; }
QLabel { color: #1e1e1e; }
QLineEdit, QDoubleSpinBox, QSpinBox, QComboBox, QTextEdit {
    background: #f0f1f3; border: 1px solid #a8abb0; border-radius: 4px; padding: 4px;
}
QLineEdit:focus, QDoubleSpinBox:focus, QSpinBox:focus, QComboBox:focus, QTextEdit:focus { border: 1px solid #7c7f83; }
QDoubleSpinBox[refused="true"], QSpinBox[refused="true"] { border: 2px solid #d9534f; }
QPushButton {
    background: #b8bbbf; border: 1px solid #9da0a4; border-radius: 6px; padding: 6px 14px; font-weight: 500;
    color: #1e1e1e;
}
QPushButton:hover { background: #aaadb1; }
QPushButton:pressed { background: #9c9fa3; }
QPushButton:disabled { background: #d0d2d5; color: #7c7f83; }
QPushButton#dangerButton { background: #3a3a3a; color: #d9534f; border: 1px solid #6a3a3a; }
QPushButton#dangerButton:hover { background: #4a2f2f; color: #ff6b6b; }
QPushButton#dangerButton:disabled { background: #d0d2d5; color: #7c7f83; border: 1px solid #9da0a4; }
QTabWidget::pane { border: 1px solid #a8abb0; background: #e4e5e8; }
QTabBar::tab { background: #c9ccd0; border: 1px solid #a8abb0; padding: 7px 14px; }
QTabBar::tab:selected { background: #e4e5e8; border-bottom-color: #e4e5e8; font-weight: 600; }
QSpinBox::up-button, QSpinBox::down-button, QDoubleSpinBox::up-button, QDoubleSpinBox::down-button {
    width: 0px; height: 0px; border: none;
}
QSpinBox::up-arrow, QSpinBox::down-arrow, QDoubleSpinBox::up-arrow, QDoubleSpinBox::down-arrow { image: none; }
QCheckBox { spacing: 6px; }
QComboBox QAbstractItemView {
    background: #e4e5e8; selection-background-color: #c2c4c8; selection-color: #1e1e1e; outline: 0px;
}
QComboBox QAbstractItemView::item { padding: 4px 8px; margin: 0px; border: none; }
QComboBox QAbstractItemView::item:selected { background: #c2c4c8; }
QComboBox QAbstractItemView::item:hover { background: #cfd1d4; }
)";

// The order and the selectors matter here as in the light sheet: the refused rule has to follow
// the focus rule. The #dangerButton rules need a :disabled rule of their own, because a selector
// by object name outranks the plain QPushButton:disabled; without it a disabled button would keep
// its red text. This sheet also colours menus, scroll areas, the vertical scroll bar and the
// unchecked check box, which the light sheet leaves to the platform's style.
const char* const DARK_STYLE = R"(
QMainWindow { background: #1f1f1f; }
QGroupBox { background: #323232; border: 1px solid #4a4a4a; border-radius: 8px; margin-top: 18px; }
QGroupBox::title {
    subcontrol-origin: margin; left: 12px; top: 6px; padding: 0px 6px 0px 6px; color: #e6e6e6;
}
QLabel { color: #e6e6e6; }
QLineEdit, QDoubleSpinBox, QSpinBox, QComboBox, QTextEdit {
    background: #3a3a3a; border: 1px solid #555; color: #e6e6e6;
}
QLineEdit:focus, QDoubleSpinBox:focus, QSpinBox:focus, QComboBox:focus, QTextEdit:focus { border: 1px solid #888; }
QDoubleSpinBox[refused="true"], QSpinBox[refused="true"] { border: 2px solid #ff6b6b; }
QPushButton {
    background: #575757; border: 1px solid #555; border-radius: 6px; padding: 6px 14px; font-weight: 500;
    color: #e6e6e6;
}
QPushButton:hover { background: #4a4a4a; }
QPushButton:pressed { background: #5a8dee; border-color: #5a8dee; }
QPushButton:disabled { background: #3a3a3a; color: #888; }
QPushButton#dangerButton { background: #3a3a3a; color: #d9534f; border: 1px solid #6a3a3a; }
QPushButton#dangerButton:hover { background: #4a2f2f; color: #ff6b6b; }
QPushButton#dangerButton:disabled { background: #3a3a3a; color: #888; border: 1px solid #555; }
QTabWidget::pane { border: 1px solid #444; background: #2b2b2b; }
QTabBar::tab { background: #262626; border: 1px solid #444; padding: 8px 20px; color: #dcdcdc; }
QTabBar::tab:selected { background: #323232; border-bottom-color: #323232; font-weight: 600; }
QSpinBox::up-button, QSpinBox::down-button, QDoubleSpinBox::up-button, QDoubleSpinBox::down-button {
    width: 0px; height: 0px; border: none;
}
QSpinBox::up-arrow, QSpinBox::down-arrow, QDoubleSpinBox::up-arrow, QDoubleSpinBox::down-arrow { image: none; }
QCheckBox { spacing: 6px; }
QCheckBox::indicator:unchecked { background: #686868; }
QComboBox QAbstractItemView {
    background: #2f2f2f; selection-background-color: #444; selection-color: #e6e6e6; outline: 0px;
}
QComboBox QAbstractItemView::item { padding: 4px 8px; }
QMenuBar { background: #2f2f2f; color: #e6e6e6; }
QMenuBar::item:selected { background: #3a3a3a; }
QMenu { background: #2f2f2f; color: #e6e6e6; border: 1px solid #555; }
QMenu::item:selected { background: #3a3a3a; }
QScrollArea { background: #1f1f1f; border: none; }
QScrollBar:vertical { background: #2b2b2b; }
)";

// Reads the setting anew at each call and does not watch it, so a theme changed while the program
// runs shows only after another call.
bool is_windows_dark_mode()
{
#ifdef Q_OS_WIN
    // NativeFormat makes QSettings read the path as a registry key instead of a file name.
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant value = personalize.value(QStringLiteral("AppsUseLightTheme"));
    // A registry without this value counts as light.
    if (!value.isValid()) return false;
    bool ok = false;
    const int light = value.toInt(&ok);
    // toInt gives 0 for something that is not a number, which alone would read as dark; `ok` tells
    // that case from a real 0. So 0 gives true, while 1 or unreadable text gives false.
    return ok && light == 0;
#else
    return false;
#endif
}

void apply_style_sheet(bool dark)
{
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication, which has no style sheet to set.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    // Setting the sheet on the application restyles the widgets that exist already as well as
    // those made later.
    app->setStyleSheet(QString::fromUtf8(dark ? DARK_STYLE : LIGHT_STYLE));
}

void apply_system_theme() { apply_style_sheet(is_windows_dark_mode()); }

}  // namespace vantorel
