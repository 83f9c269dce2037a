// A stand-in for the installer program around its termination handling: it watches for
// termination as the installer does, makes a file under a temporary name (recorded as
// unfinished) and, when asked, a folder to be removed, says "ready" on standard output and
// then stays where the test put it:
//   termination_helper MODE FILE [FOLDER]
// MODE "box": the main thread waits for good, as behind a modal box that nobody closes
//             (the damaged-installer box: no folder was ever named);
// MODE "exit": the main thread reads one line from standard input, then calls exit(1), as Qt
//             does when its X connection breaks.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "installer/sysops/unfinished_files.h"
#include "installer/ui/termination.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    varnel::watch_for_termination();
    const std::string mode = argv[1];
    {
        const auto held = varnel::hold_unfinished_files();
        std::FILE* file = std::fopen(argv[2], "w");
        if (file == nullptr) return 3;
        std::fclose(file);
        varnel::note_unfinished_file(argv[2]);
    }
    if (argc > 3) varnel::set_termination_folder(argv[3]);
    std::cout << "ready" << std::endl;
    if (mode == "exit") {
        std::string line;
        std::getline(std::cin, line);
        std::exit(1);
    }
    static std::mutex mutex;
    static std::condition_variable never;
    std::unique_lock lock(mutex);
    never.wait(lock, [] { return false; });
    return 0;
}
