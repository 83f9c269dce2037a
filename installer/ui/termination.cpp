#include "installer/ui/termination.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "installer/sysops/unfinished_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace varnel {
namespace {

// Never destroyed: the signal thread may still use them while the process exits.
std::mutex& folder_mutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::string& termination_folder() {
    static auto* folder = new std::string;
    return *folder;
}

void remove_what_this_run_left() {
    remove_unfinished_files_for_good();
    std::string folder;
    {
        std::lock_guard lock(folder_mutex());
        folder = termination_folder();
    }
    if (!folder.empty()) {
        std::error_code ignored;
        // remove_all takes links away as links; it never follows them. What an unpack still
        // running adds meanwhile is swept by the next run, as the folder's lock ends with
        // this process.
        std::filesystem::remove_all(folder, ignored);
    }
}

#ifndef _WIN32
int g_signal_pipe[2] = {-1, -1};

extern "C" void on_termination_signal(int sig) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    // Async-signal-safe: the watcher thread does the work.
    [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
    errno = saved;
}

void act_on_signals() {
    unsigned char byte = 0;
    while (::read(g_signal_pipe[0], &byte, 1) != 1) {
        if (errno != EINTR) return;
    }
    const int sig = byte;
    remove_what_this_run_left();
    std::fflush(nullptr);
    // Ended by the signal itself, as the sender expects.
    ::signal(sig, SIG_DFL);
    ::kill(::getpid(), sig);
    ::_exit(128 + sig);
}

// Qt ends the process with exit() when its X connection breaks (the X server ended, xkill).
extern "C" void remove_on_exit() { remove_what_this_run_left(); }
#endif

// DestroyNotify of the X protocol: the window's id at bytes 8 to 11.
constexpr unsigned kXcbDestroyNotify = 17;
struct XcbDestroyNotify {
    std::uint8_t response_type;
    std::uint8_t pad0;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint32_t window;
};

class ForeignDestructionFilter final : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const XcbDestroyNotify*>(message);
        if ((event->response_type & 0x7f) != kXcbDestroyNotify) return false;
        // A window that Qt destroyed itself has lost its platform window by the time the
        // notice arrives; one that still has it was destroyed by someone else.
        for (QWindow* window : QGuiApplication::allWindows()) {
            if (window->handle() != nullptr && window->winId() == event->window)
                end_installer_now(EXIT_FAILURE);
        }
        return false;
    }
};

}  // namespace

void watch_for_termination() {
#ifndef _WIN32
    if (g_signal_pipe[0] >= 0) return;
    if (::pipe2(g_signal_pipe, O_CLOEXEC) != 0) return;
    std::thread(act_on_signals).detach();
    std::atexit(remove_on_exit);
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction before {};
        // `nohup varnel &`: the shell's choice to ignore a hang-up is kept.
        if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
#endif
}

void set_termination_folder(const std::string& path) {
    std::lock_guard lock(folder_mutex());
    termination_folder() = path;
}

void end_installer_now(int exit_code) {
    remove_what_this_run_left();
    std::fflush(nullptr);
    std::_Exit(exit_code);
}

void watch_for_foreign_window_destruction() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    static ForeignDestructionFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}

}  // namespace varnel
