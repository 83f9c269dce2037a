// Ending the installer cleanly when it is told to end from outside: SIGTERM, SIGHUP or SIGINT
// (a logout, a closed terminal, Ctrl+C), the loss of its X connection, or another X client
// destroying one of its windows. Before the process ends, the files being written under a
// temporary name are removed (unfinished_files.h) and so is the folder the payload was
// unpacked into. The first signal ends the process at every moment: nothing it does first
// waits for the rest of the installer. A signal ignored when the installer started (nohup)
// stays ignored.
#pragma once

#include <string>

namespace varnel {

// Installs the signal handlers, the exit hook and the thread that acts on signals. Call once,
// first thing in main.
void watch_for_termination();

// The folder removed (with everything in it) when the installer is told to end; "" for none.
// Set it as soon as the folder exists, before anything is written into it.
void set_termination_folder(const std::string& path);

// Removes the unfinished files and the termination folder, then ends the process with
// `exit_code`. Never returns.
[[noreturn]] void end_installer_now(int exit_code);

// Watches the application's X windows: one destroyed by another client (the installer can
// neither show it again nor be closed through it) ends the installer with end_installer_now.
// Does nothing on other window systems.
void watch_for_foreign_window_destruction();

}  // namespace varnel
