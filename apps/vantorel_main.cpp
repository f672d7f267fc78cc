// The desktop application: one main window on the Fusion style with the sheet of the
// system theme.

#include <QApplication>
#include <QString>

#include "ui/main_window.h"
#include "ui/theme.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    vantorel::apply_system_theme();
    vantorel::MainWindow window;
    window.show();
    return QApplication::exec();
}
