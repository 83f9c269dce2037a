// The installer's configuration: fixed when the installer is built, never changed while it
// runs. Everything here is free of Qt so that the Windows cross build can use it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace varnel {

// Product name: window titles, default folder, Start-menu folder, shortcut and script names,
// the uninstall key and its DisplayName, the icon file's name.
inline constexpr std::string_view APP_NAME = "Qor Lumet";
inline constexpr std::string_view APP_VERSION = "1.0.0";
inline constexpr std::string_view APP_PUBLISHER = "Norvane";

// "none" selects the per-user folders; every other value selects the per-machine folders.
// Only "installer_only" allows the optional write grant.
inline constexpr std::string_view ADMIN_MODE = "installer_only";
// Relaunch elevated when rights are missing; uninstall entry under the machine root and the
// uninstall script's verb "runas" (else the user root and "open").
inline constexpr bool REQUIRE_ADMIN = true;
// With ADMIN_MODE "installer_only": give the Users group full control of the install folder.
inline constexpr bool GRANT_FOLDER_WRITE = false;

// The installed program's file name; also the image name of the processes ended before copying.
#ifdef _WIN32
inline constexpr std::string_view EXE_FILENAME = "main.exe";
#else
inline constexpr std::string_view EXE_FILENAME = "main";
#endif
// The payload folder that holds the program's files.
inline constexpr std::string_view FOLDER_NAME = "main";
// false: the payload is the folder FOLDER_NAME; true: the single file EXE_FILENAME.
inline constexpr bool ONE_FILE = false;

// Copy attempts of the installation worker, and its wait after an attempt that failed.
inline constexpr int MAX_ATTEMPTS = 5;
inline constexpr std::chrono::seconds RETRY_DELAY{3};

// The uninstall key, below the root that REQUIRE_ADMIN selects.
inline constexpr std::string_view REG_UNINSTALL_PREFIX =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline const std::string REG_UNINSTALL_PATH =
    std::string(REG_UNINSTALL_PREFIX) + std::string(APP_NAME);

// The end-user agreement shown before anything is copied (license_text.cpp).
extern const std::string_view LICENSE_TEXT;
// Base64 of the installer's .ico file (installer_icon_b64.cpp, made by
// scripts/make_installer_icon.sh).
extern const std::string_view ICON_B64;

// Shortcut file suffix: a shell link on Windows, a desktop entry elsewhere.
#ifdef _WIN32
inline constexpr std::string_view SHORTCUT_SUFFIX = ".lnk";
#else
inline constexpr std::string_view SHORTCUT_SUFFIX = ".desktop";
#endif

// The same settings as one value, so that the operations can be exercised with other
// settings than the shipped ones (per-user mode, no elevation, one-file payload, ...).
// The operations in sysops.h take it as a defaulted last argument.
struct Config {
    std::string app_name;
    std::string app_version;
    std::string app_publisher;
    std::string admin_mode;
    bool require_admin = true;
    bool grant_folder_write = false;
    std::string exe_filename;
    std::string folder_name;
    bool one_file = false;
    int max_attempts = 5;
    std::chrono::milliseconds retry_delay{3000};
    std::string reg_uninstall_path;
    std::string_view license_text;
    std::string_view icon_b64;
    std::string shortcut_suffix;
};

// The shipped values above.
const Config& shipped_config();

// The shortcut file name: APP_NAME followed by SHORTCUT_SUFFIX ("Qor Lumet.lnk" on Windows).
std::string shortcut_file_name(const Config& cfg = shipped_config());

}  // namespace varnel
