/*
 * Shows the built-in user guide in its own window and passes web addresses to the system. Links
 * clicked in the guide either scroll within it or go through open_link, the same path that other
 * callers use for web pages. An address that cannot be opened ends in a message from which it can
 * be copied.
 */
#include "ui/help.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QTextBrowser>
#include <QVBoxLayout>

// The guide is compiled into the ui library (resources/user_guide.qrc); a static library's
// resources are registered by name, outside any namespace.
static void register_user_guide() { Q_INIT_RESOURCE(user_guide); }

namespace vantorel {

namespace {

// The object name by which a later call finds the window that is already open.
constexpr const char* kGuideWindowName = "user_guide";

bool is_web_address(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace

QString user_guide_html()
{
    // Must come before the file is opened, or the linker may leave the resource out; repeating it
    // does no harm.
    register_user_guide();
    QFile file(QString::fromLatin1(USER_GUIDE_RESOURCE));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

void show_user_guide(QWidget* parent)
{
    // The search runs among the parent's children, so without a parent nothing is found and each
    // call opens a new window.
    if (auto* open = parent ? parent->findChild<QDialog*>(QString::fromLatin1(kGuideWindowName)) : nullptr) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QString::fromLatin1(kGuideWindowName));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Vantorel user guide"));
    dialog->setSizeGripEnabled(true);
    dialog->resize(860, 760);

    auto* browser = new QTextBrowser;
    // Links within the guide scroll to their anchor; a web address goes to the system.
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, dialog, [browser, dialog](const QUrl& url) {
        if (url.isRelative() && url.hasFragment())
            browser->scrollToAnchor(url.fragment());
        else
            open_link(dialog, url);
    });
    const QString html = user_guide_html();
    if (html.isEmpty())
        browser->setPlainText(QStringLiteral("The user guide is missing from this build of the program."));
    else
        browser->setHtml(html);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so its click arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(browser);
    layout->addWidget(buttons);
    dialog->show();
}

bool open_link(QWidget* parent, const QUrl& url, const UrlOpener& opener)
{
    const bool web = is_web_address(url);
    // The opener runs only for a web address, because the test stops at the first false part.
    if (web && (opener ? opener(url) : QDesktopServices::openUrl(url))) return true;
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Link not opened"));
    // Plain text keeps characters such as "<" or "&" in the address from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText((web ? QStringLiteral("The web page could not be opened: no browser took the address.")
                     : QStringLiteral("The address could not be opened: it is no web address (http or https).")) +
                QStringLiteral("\n\nCopy the address:\n") + url.toString());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return false;
}

}  // namespace vantorel
