// A small installer program file carrying a payload, packed the way the build packs varnel:
// a stand-in program image followed by three files, their record and the trailer.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "installer/ui/payload_format.h"

namespace varnel::testing {

inline const std::string kFixtureImage =
    "\x7f"
    "ELF stand-in program image\n" +
    std::string(200, 'i');
inline const std::vector<std::string> kFixturePaths{"main", "libanalyzer.so", "sub/readme.txt"};
inline const std::vector<std::string> kFixtureContents{"#!/bin/sh\necho payload program\n",
                                                       std::string(300, 'L'), "notes\n"};

inline std::string packed_fixture() {
    return append_payload(kFixtureImage, kFixturePaths, kFixtureContents);
}

// The fixture's files, their record and a trailer made for exactly these bytes: a payload
// whose digest matches whatever the record says.
inline std::string packed_with_record(const std::string& record) {
    std::string packed = kFixtureImage;
    std::size_t payload_size = 0;
    for (const std::string& content : kFixtureContents) {
        packed += content;
        payload_size += content.size();
    }
    packed += record;
    return packed + make_trailer(packed, payload_size, record.size());
}

inline std::string write_program(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

}  // namespace varnel::testing
