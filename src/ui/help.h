#pragma once
// Help that works without a network or a browser: the user guide compiled into the program,
// shown in a window of its own, and web addresses handed to the system with a message that
// gives the address to copy when the system cannot open it.

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace vantorel {

// Where the guide lives among the program's resources (resources/user_guide.html).
inline constexpr const char* USER_GUIDE_RESOURCE = ":/vantorel/user_guide.html";

// The guide's HTML; empty when the resource is missing from the build.
QString user_guide_html();

// Opens the guide in a window that stays open beside the main window (not modal; one at a
// time: a second call raises the open one).
void show_user_guide(QWidget* parent);

// Hands a web address to the system (the opener; QDesktopServices::openUrl when none is
// given). Where it is no http or https address, or the opener fails, a message says that it could not be opened and
// shows the address as selectable text, to copy into a browser. True when the opener took the address.
using UrlOpener = std::function<bool(const QUrl&)>;
bool open_link(QWidget* parent, const QUrl& url, const UrlOpener& opener = {});

}  // namespace vantorel
