#include "launcher/build_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <utility>

std::string module_name_for(const std::string& lang) {
    return lang == "en" ? "lindrel" : "analyzer";
}

QString build_file_path(const QString& folder, const std::string& module_name) {
#ifdef Q_OS_WIN
    const QString file = QString::fromStdString(module_name) + QStringLiteral(".dll");
#else
    const QString file =
        QStringLiteral("lib") + QString::fromStdString(module_name) + QStringLiteral(".so");
#endif
    return QDir(folder).filePath(file);
}

namespace {

// Loads the library at `path` and resolves its factory; null when either step fails. The
// library stays loaded for the rest of the process. Its symbols stay private to it (no
// global export), so both builds can live side by side.
KivoAnalyzerFactory load_factory(const QString& path) {
    QLibrary library(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) return nullptr;
    return reinterpret_cast<KivoAnalyzerFactory>(library.resolve(kAnalyzerFactorySymbol));
}

}  // namespace

BuildLoader::BuildLoader(QString program_folder, std::optional<QString> extraction_folder)
    : program_folder_(std::move(program_folder)),
      extraction_folder_(std::move(extraction_folder)) {}

KivoAnalyzerFactory BuildLoader::get_analyzer_class(const std::string& lang) {
    const std::string module_name = module_name_for(lang);
    if (auto found = loaded_.find(module_name); found != loaded_.end()) return found->second;

    KivoAnalyzerFactory factory = load_factory(build_file_path(program_folder_, module_name));
    if (factory == nullptr && extraction_folder_) {
        // Second try in the packaged program's extraction folder; its failure is no
        // different from the first.
        try {
            factory = load_factory(build_file_path(*extraction_folder_, module_name));
        } catch (...) {
            factory = nullptr;
        }
    }
    if (factory == nullptr) throw LoadError("Не удалось загрузить модуль " + module_name);
    loaded_.emplace(module_name, factory);
    return factory;
}

bool BuildLoader::is_loaded(const std::string& module_name) const {
    return loaded_.count(module_name) != 0;
}

QString program_folder() { return QCoreApplication::applicationDirPath(); }

std::optional<QString> packaged_extraction_folder() { return std::nullopt; }
