#pragma once
// The QApplication the headless entries render their figures with: widgets need one, and
// without a display it runs on the offscreen platform.

#include <QApplication>

#include <memory>

namespace vantorel {

// Chooses the offscreen platform unless QT_QPA_PLATFORM names one, and gives Qt a private
// runtime folder when the session has none. `argv0` must outlive the application.
std::unique_ptr<QApplication> start_offscreen_qt(char* argv0);

}  // namespace vantorel
