// Build-time tool: records the digest of program files.
//
//   qor_manifest text OUT FOLDER [FILE...]    the manifest of FILEs below FOLDER, or of every
//                                             regular file below it when none is named
//   qor_manifest header OUT FOLDER FILE...    the same manifest as a C++ header that defines
//                                             kShippedManifest
//
// OUT is replaced only when its content changes, so what includes it is rebuilt only then. Its
// folder is made when missing: not every build tool makes the folders of a command's outputs.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "digest/digest.h"
#include "digest/program_folder.h"

namespace fs = std::filesystem;

namespace {

qor::ShippedFile describe(const fs::path& folder, const std::string& relative) {
    const std::string bytes = qor::read_whole_file(folder / relative);
    return {relative, bytes.size(), qor::digest_of(bytes)};
}

std::string as_header(const std::string& manifest) {
    return "// Generated at build time by qor_manifest: the program files as built, with their\n"
           "// digests. Do not edit.\n"
           "#pragma once\n\n"
           "#include <string_view>\n\n"
           "inline constexpr std::string_view kShippedManifest = R\"manifest(" +
           manifest + ")manifest\";\n";
}

void write_if_changed(const fs::path& out, const std::string& content) {
    {
        std::ifstream old(out, std::ios::binary);
        if (old && std::string((std::istreambuf_iterator<char>(old)), {}) == content) return;
    }
    if (out.has_parent_path()) fs::create_directories(out.parent_path());
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file.flush()) throw std::runtime_error("cannot write " + out.string());
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() < 3 || (args[0] != "text" && args[0] != "header"))
            throw std::runtime_error("usage: qor_manifest text|header OUT FOLDER [FILE...]");
        const fs::path folder = args[2];
        std::vector<std::string> names(args.begin() + 3, args.end());
        if (names.empty()) names = qor::files_below(folder);
        std::vector<qor::ShippedFile> files;
        for (const std::string& name : names) {
            if (!qor::is_safe_relative_path(name))
                throw std::runtime_error("not a path inside the folder: " + name);
            files.push_back(describe(folder, name));
        }
        const std::string manifest = qor::format_manifest(files);
        write_if_changed(args[1], args[0] == "header" ? as_header(manifest) : manifest);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "qor_manifest: " << e.what() << '\n';
        return 1;
    }
}
