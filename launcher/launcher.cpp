#include "launcher/launcher.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <utility>

Launcher::Launcher(BuildLoader& loader, ErrorBox show_error)
    : loader_(loader), show_error_(std::move(show_error)) {}

Launcher::~Launcher() {
    if (root_) {
        QObject::disconnect(root_, nullptr, &queue_, nullptr);
        delete root_;
    }
}

QString Launcher::error_title() { return QStringLiteral("Ошибка загрузки"); }

QString Launcher::error_text(const std::string& lang, const std::string& error) {
    return QStringLiteral("Не удалось загрузить модуль для языка '") +
           QString::fromStdString(lang) + QStringLiteral("'.\n\nОшибка: ") +
           QString::fromStdString(error) +
           QStringLiteral("\n\nПроверьте, что все файлы находятся в одной папке.");
}

bool Launcher::start() {
    KivoAnalyzerFactory analyzer_class = nullptr;
    try {
        analyzer_class = loader_.get_analyzer_class(CURRENT_LANG);
    } catch (const LoadError& error) {
        show_error_(error_title(), error_text(CURRENT_LANG, error.what()));
        return false;
    }

    // Closing the main window destroys its root and with it everything built into it; that
    // ends the program.
    auto* root = new QWidget;
    root->setAttribute(Qt::WA_DeleteOnClose);
    root->hide();
    root_ = root;
    QObject::connect(root, &QObject::destroyed, &queue_, [this] { on_root_destroyed(); });
    QTimer::singleShot(0, root, [root] { root->show(); });

    // An error raised while the window is built is not handled here: it ends the program.
    analyzer_class(root, &Launcher::switch_language_callback, this, CURRENT_LANG.c_str());
    return true;
}

void Launcher::switch_language_callback(void* context, const char* new_lang) {
    if (context == nullptr || new_lang == nullptr) return;
    static_cast<Launcher*>(context)->switch_language(new_lang);
}

void Launcher::switch_language(const std::string& new_lang) {
    if (new_lang == CURRENT_LANG) return;
    // The request comes from a click handler of the window about to be destroyed: replace the
    // window right after that handler has returned, from the one running event loop.
    QTimer::singleShot(0, &queue_, [this, new_lang] { replace_window(new_lang); });
}

void Launcher::replace_window(const std::string& new_lang) {
    // Several requests may have been queued before the first was carried out.
    if (new_lang == CURRENT_LANG) return;
    if (root_) {
        QObject::disconnect(root_, nullptr, &queue_, nullptr);
        delete root_;
    }
    CURRENT_LANG = new_lang;
    if (!start()) QCoreApplication::quit();  // the old window is gone: the program ends
}

void Launcher::on_root_destroyed() { QCoreApplication::quit(); }
