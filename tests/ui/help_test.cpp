// Help without a network: the user guide compiled into the program and shown in a window of
// its own, and web addresses that tell the user when they could not be opened.

#include <QDialog>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTextDocument>

#include "io/parameter_table.h"
#include "ui/help.h"
#include "ui/vocabulary.h"
#include "ui_support.h"

namespace vantorel::test {
namespace {

QString guide_text()
{
    QTextDocument document;
    document.setHtml(user_guide_html());
    return document.toPlainText();
}

QAction* help_entry(MainWindow& w, const QString& text)
{
    for (QAction* entry : w.menuBar()->actions().last()->menu()->actions())
        if (entry->text() == text) return entry;
    return nullptr;
}

TEST(UserGuide, IsCompiledInAndCoversEachMethodAndEveryInputByItsLabel)
{
    const QString text = guide_text();
    ASSERT_FALSE(text.isEmpty());
    for (const char* method : {"Ideal contour", "Truncated ideal contour (TIC)", "Thrust-optimised parabola (TOP)",
                               "TOP flow field", "Boundary layer", "Efficiency evaluation", "Design search"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(method))) << method;
    // An input the guide calls by another name than the window's would leave the reader
    // looking for a field that does not exist.
    for (const ParameterRow& row : parameter_table()) {
        if (row.label.empty()) continue;
        EXPECT_TRUE(text.contains(QString::fromUtf8(row.label.data(), static_cast<qsizetype>(row.label.size()))))
            << row.label;
    }
}

// The worked example quotes the ideal contour's stage lines at the defaults: the program must
// still print them, digit for digit.
TEST_F(WindowTest, TheGuidesExampleIsWhatTheProgramPrints)
{
    contour().run_contour();
    const QString text = guide_text();
    int quoted = 0;
    for (const std::string& line : console) {
        if (line.find("assflow") == std::string::npos) continue;
        ++quoted;
        EXPECT_TRUE(text.contains(QString::fromStdString(line))) << line;
    }
    EXPECT_EQ(quoted, 4);
}

TEST_F(WindowTest, F1OpensOneGuideWindowBesideTheMainWindow)
{
    QAction* entry = help_entry(*w, "User guide");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::Key_F1));
    entry->trigger();
    entry->trigger();  // raises the open guide
    const auto guides = w->findChildren<QDialog*>();
    ASSERT_EQ(guides.size(), 1);
    QDialog* guide = guides[0];
    EXPECT_TRUE(guide->isVisible());
    EXPECT_FALSE(guide->isModal());
    EXPECT_GE(guide->width(), 600);
    EXPECT_GE(guide->height(), 500);
    EXPECT_NE(guide->minimumSize(), guide->maximumSize());  // resizable
    auto* browser = guide->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains("Worked example: the default design"));
    // The main window stays usable while the guide is open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    guide->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->findChildren<QDialog*>().isEmpty());
}

TEST(OpenLink, AnAddressNotOpenedIsShownToCopy)
{
    const struct {
        const char* address;
        bool opener_succeeds;
        bool handed_over;    // to the opener
        const char* reason;  // empty: no message
    } cases[] = {
        {"https://www.vantorel.com/contact", true, true, ""},
        {"https://www.vantorel.com/contact", false, true, "no browser took the address"},
        {"http://localhost:8080/how-it-works", false, true, "no browser took the address"},
        {"ftp://www.vantorel.com/how-it-works", true, false, "it is no web address"},
        {"file:///etc/passwd", true, false, "it is no web address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const QUrl url(QString::fromUtf8(c.address));
        int handed = 0;
        BoxCloser closer;
        const bool opened = open_link(nullptr, url, [&](const QUrl& given) {
            ++handed;
            EXPECT_EQ(given, url);
            return c.opener_succeeds;
        });
        EXPECT_EQ(handed, c.handed_over ? 1 : 0);
        EXPECT_EQ(opened, !*c.reason);
        if (!*c.reason) {
            EXPECT_TRUE(closer.seen.empty());
            continue;
        }
        ASSERT_EQ(closer.seen.size(), 1u);
        EXPECT_TRUE(closer.seen[0].text.contains("could not be opened")) << closer.seen[0].text.toStdString();
        EXPECT_TRUE(closer.seen[0].text.contains(QString::fromUtf8(c.reason))) << closer.seen[0].text.toStdString();
        EXPECT_TRUE(closer.seen[0].text.endsWith(QString::fromUtf8(c.address))) << closer.seen[0].text.toStdString();
        EXPECT_TRUE(closer.seen[0].text_flags & Qt::TextSelectableByMouse);
    }
}

// The Help menu's web pages go through open_link: an address that is no web page is shown.
TEST_F(WindowTest, HelpWebPagesThatCannotOpenAreShown)
{
    const QByteArray saved = qgetenv("VANTOREL_SITE_URL");
    qputenv("VANTOREL_SITE_URL", "ftp://example.org/");
    for (const auto& [entry, page] : {std::pair{"How it works", "/how-it-works"}, std::pair{"Support", "/contact"}}) {
        SCOPED_TRACE(entry);
        BoxCloser closer;
        help_entry(*w, entry)->trigger();
        ASSERT_EQ(closer.seen.size(), 1u);
        EXPECT_TRUE(closer.seen[0].text.endsWith(QStringLiteral("ftp://example.org") + page))
            << closer.seen[0].text.toStdString();
    }
    if (saved.isNull())
        qunsetenv("VANTOREL_SITE_URL");
    else
        qputenv("VANTOREL_SITE_URL", saved);
}

}  // namespace
}  // namespace vantorel::test
