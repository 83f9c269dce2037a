/*
 * Builds the shipped Config once, on the first call, from the constants of config.h and returns
 * that same object on every call; RETRY_DELAY's three seconds become 3000 milliseconds.
 */
#include "installer/sysops/config.h"

namespace varnel {

const Config& shipped_config() {
    static const Config cfg{
        .app_name = std::string(APP_NAME),
        .app_version = std::string(APP_VERSION),
        .app_publisher = std::string(APP_PUBLISHER),
        .admin_mode = std::string(ADMIN_MODE),
        .require_admin = REQUIRE_ADMIN,
        .grant_folder_write = GRANT_FOLDER_WRITE,
        .exe_filename = std::string(EXE_FILENAME),
        .folder_name = std::string(FOLDER_NAME),
        .one_file = ONE_FILE,
        .max_attempts = MAX_ATTEMPTS,
        .retry_delay = RETRY_DELAY,
        .reg_uninstall_path = REG_UNINSTALL_PATH,
        .license_text = LICENSE_TEXT,
        .icon_b64 = ICON_B64,
        .shortcut_suffix = std::string(SHORTCUT_SUFFIX),
    };
    return cfg;
}

// Reads the name and suffix from cfg, so other settings change the shortcut name too.
std::string shortcut_file_name(const Config& cfg) { return cfg.app_name + cfg.shortcut_suffix; }

}  // namespace varnel
