#pragma once

// The analyzer program's launcher: keeps the language of the running program, builds the main
// window from the language build of that language and replaces it on a language switch. One
// event loop serves the whole run.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "launcher/build_loader.h"

class QWidget;

class Launcher {
  public:
    // Shows the load-error box (modal) and returns when it is closed.
    using ErrorBox = std::function<void(const QString& title, const QString& text)>;

    Launcher(BuildLoader& loader, ErrorBox show_error);
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Start-up: loads the build of the current language and builds the main window on a new
    // hidden root window. On a load failure shows the error box and returns false; the program
    // then ends without running its event loop.
    bool start();

    // The window's language switch. A request for the language in use does nothing; otherwise
    // the window is replaced once the current event handler has returned.
    void switch_language(const std::string& new_lang);

    // The language of the running program: "ru" at every start, changed only by a switch.
    const std::string& current_lang() const { return CURRENT_LANG; }

    // The root window of the current main window, or null.
    QWidget* root() const { return root_; }

    // The load-error box's title and text for `lang` and the load error's text.
    static QString error_title();
    static QString error_text(const std::string& lang, const std::string& error);

  private:
    static void switch_language_callback(void* context, const char* new_lang);
    void replace_window(const std::string& new_lang);
    void on_root_destroyed();

    BuildLoader& loader_;
    ErrorBox show_error_;
    std::string CURRENT_LANG = "ru";
    QPointer<QWidget> root_;
    QObject queue_;  // owner of queued switches: they die with the launcher
};
