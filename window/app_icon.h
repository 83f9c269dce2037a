#pragma once

// The application icon. It is compiled into each language build as Base64 text, written once
// to a uniquely named file in the temporary folder (prefix "kivoanalyzer_", suffix ".ico") and
// that file is reused while it exists. Each loaded build keeps its own file path.

#include <QString>

class QWidget;

// Gives the top-level `window` the application icon. Never fails: on any trouble the window
// keeps the system's default icon.
void apply_app_icon(QWidget* window);

// The path of an existing icon file of this build, writing one first when there is none; an
// empty text when no file could be written.
QString get_app_icon_path();
