#pragma once

// Finds and loads the language builds of the analyzer (`analyzer`, `lindrel`) and hands out
// their window factory. A build is loaded by full path, at most once, and never unloaded.

#include <QString>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "digest/digest.h"
#include "window/analyzer_entry.h"

// A build that could not be loaded; what() is the text shown in the load-error box.
class LoadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "lindrel" for "en", "analyzer" for every other code (exact comparison).
std::string module_name_for(const std::string& lang);

// The file of build `module_name` in `folder` (e.g. folder/libanalyzer.so).
QString build_file_path(const QString& folder, const std::string& module_name);

// Whether the file at `path` is a complete shared library for this machine, checked before it
// is handed to the system loader: the loader maps a file's segments without checking its
// length, and touching a segment that lies past the end of a truncated file (an interrupted
// copy) ends the process with SIGBUS. On ELF systems: an ELF shared object of this machine's
// class, byte order and architecture whose program headers, every segment and (where it has
// one) the section header table at its end lie inside the file. Elsewhere the system loader
// checks the file itself, and this only asks that the file exists.
bool is_complete_shared_library(const QString& path);

class BuildLoader {
  public:
    // `program_folder`: where the builds lie beside the launcher. `expected`: the record of
    // the builds as they were built (file name, size, digest; the program's kShippedManifest).
    // What stands at a build's name is judged first, before a byte of it is read: a regular
    // file (no link followed, a pipe never waited on) of exactly the recorded size. A build is
    // handed to the system loader only when its file is complete and has exactly the recorded
    // content: a file of the right length whose dynamic section or program headers were
    // damaged passes the completeness check and would crash the loader. A build the record
    // does not name is a load failure too, since nothing tells what it holds.
    BuildLoader(QString program_folder, std::vector<qor::ShippedFile> expected);

    // The window factory of the build for `lang`; throws LoadError when it cannot be loaded.
    KivoAnalyzerFactory get_analyzer_class(const std::string& lang = "ru");

    bool is_loaded(const std::string& module_name) const;

  private:
    QString program_folder_;
    std::vector<qor::ShippedFile> expected_;
    std::map<std::string, KivoAnalyzerFactory> loaded_;
};

// The launcher's own folder.
QString program_folder();
