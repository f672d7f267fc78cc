#pragma once
// The application's light and dark style sheets, and the system theme they follow. Both draw
// a field marked as refused (the "refused" property) with a red border.

namespace vantorel {

extern const char* const LIGHT_STYLE;
extern const char* const DARK_STYLE;

// True when the system uses the dark theme for apps: on Windows the current user's
// "AppsUseLightTheme" value is 0; false on every other platform and on any read failure.
bool is_windows_dark_mode();

// Sets the application's style sheet for a theme; without an application object nothing.
void apply_style_sheet(bool dark);
// Sets the style sheet that matches the system theme.
void apply_system_theme();

}  // namespace vantorel
