// Test tool: appends the installer's trailer to a file that holds a program image, a payload
// and a record of the given sizes, whatever the record says, so that a test can make a
// record the build's packing tool refuses and see the installer itself refuse it.
//
//   varnel_test_trailer FILE PAYLOAD_SIZE RECORD_SIZE
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "installer/ui/payload_format.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: varnel_test_trailer FILE PAYLOAD_SIZE RECORD_SIZE\n";
        return 2;
    }
    std::string bytes;
    {
        std::ifstream in(argv[1], std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (!in && !in.eof()) return 1;
    }
    try {
        const std::string trailer =
            varnel::make_trailer(bytes, std::stoull(argv[2]), std::stoull(argv[3]));
        std::ofstream out(argv[1], std::ios::binary | std::ios::app);
        out << trailer;
        return out.flush() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "varnel_test_trailer: " << e.what() << '\n';
        return 1;
    }
}
