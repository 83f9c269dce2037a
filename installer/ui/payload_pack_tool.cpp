// Build-time tool: appends the program folder to the installer program.
//
//   varnel_pack PROGRAM FOLDER
//
// Every regular file below FOLDER (in path order, '/' between folders) is appended to PROGRAM
// with its record and the trailer (payload_format.h). The record is made here from the very
// bytes appended. PROGRAM is replaced by a new file renamed over it, keeping its mode; a
// program that already carries a payload is refused (it is packed once, after each link).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "digest/program_folder.h"
#include "installer/ui/payload_format.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    try {
        if (argc != 3) throw std::runtime_error("usage: varnel_pack PROGRAM FOLDER");
        const fs::path program = argv[1];
        const fs::path folder = argv[2];
        std::string image = qor::read_whole_file(program);
        if (image.size() >= varnel::kTrailerSize &&
            varnel::locate_payload(image.substr(image.size() - varnel::kTrailerSize),
                                   image.size())) {
            throw std::runtime_error(program.string() + " already carries a payload");
        }
        const std::vector<std::string> paths = qor::files_below(folder);
        if (paths.empty()) throw std::runtime_error("no files in " + folder.string());
        std::vector<std::string> contents;
        for (const std::string& path : paths)
            contents.push_back(qor::read_whole_file(folder / path));

        const std::string packed = varnel::append_payload(std::move(image), paths, contents);
        const fs::path fresh = program.string() + ".packing";
        {
            std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
            out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
            if (!out.flush()) throw std::runtime_error("cannot write " + fresh.string());
        }
        fs::permissions(fresh, fs::status(program).permissions());
        fs::rename(fresh, program);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "varnel_pack: " << e.what() << '\n';
        return 1;
    }
}
