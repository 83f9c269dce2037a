// Uninstallation on the real Win32 facilities: an installation made by the installer's own
// operations in a private folder, with a key of the test's own, then removed.
#include "installer/sysops/uninstall_removal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "installer/sysops/config.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "wine_support.h"

namespace {

using wine_test::wide;

const char kUninstallBase[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

bool exists(const std::string& path) {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool key_exists(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, wide(path).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The pending-rename list: pairs of source and target, "\??\"-prefixed, an empty target
// meaning "delete".
std::vector<std::wstring> pending_renames() {
    HKEY key = nullptr;
    std::vector<std::wstring> entries;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return entries;
    DWORD size = 0;
    DWORD type = 0;
    if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) ==
        ERROR_SUCCESS) {
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type,
                             reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS) {
            data.resize(size / sizeof(wchar_t));
            // REG_MULTI_SZ: strings separated by nulls; empty strings are the empty targets.
            std::size_t start = 0;
            while (start < data.size()) {
                const std::size_t end = data.find(L'\0', start);
                entries.push_back(data.substr(start, end - start));
                if (end == std::wstring::npos) break;
                start = end + 1;
            }
        }
    }
    RegCloseKey(key);
    return entries;
}

// Whether the list asks for `path` to be deleted (a source followed by an empty target).
bool scheduled_for_deletion(const std::vector<std::wstring>& renames, const std::string& path) {
    const std::wstring wanted = L"\\??\\" + wide(path);
    for (std::size_t i = 0; i + 1 < renames.size(); ++i) {
        if (_wcsicmp(renames[i].c_str(), wanted.c_str()) == 0 && renames[i + 1].empty())
            return true;
    }
    return false;
}

// A file with a few bytes; false on failure.
bool make_file(const std::string& path) { return wine_test::write_bytes(path, "binary"); }

TEST(UninstallRemoval, RemovesTheInstallationAndSchedulesTheRunningProgram) {
    wine_test::TempFolder root;
    varnel::Config cfg = varnel::shipped_config();
    cfg.reg_uninstall_path =
        kUninstallBase + std::string("Qor Lumet uninstall ") + wine_test::unique_suffix();
    // Other copies are ended by image name: one that no process carries.
    cfg.exe_filename = "qor_uninstall_" + wine_test::unique_suffix() + ".exe";

    for (const char* folder : {"\\Public", "\\Public\\Desktop", "\\user", "\\user\\Desktop",
                               "\\ProgramData", "\\other", "\\Qor Lumet"})
        ASSERT_TRUE(CreateDirectoryW(wide(root.path() + folder).c_str(), nullptr)) << folder;
    wine_test::ScopedEnv pub("PUBLIC", root / "Public");
    wine_test::ScopedEnv user("USERPROFILE", root / "user");
    wine_test::ScopedEnv data("PROGRAMDATA", root / "ProgramData");
    wine_test::ScopedEnv appdata("APPDATA", root / "user\\AppData\\Roaming");

    const std::string dir = root / "Qor Lumet";
    const std::string exe = dir + "\\main.exe";
    ASSERT_TRUE(CopyFileW(wide(wine_test::helper_exe_path()).c_str(), wide(exe).c_str(), FALSE));
    ASSERT_TRUE(make_file(dir + "\\analyzer.dll"));
    ASSERT_TRUE(make_file(dir + "\\lindrel.dll"));
    const std::string public_link = root / "Public\\Desktop\\Qor Lumet.lnk";
    const std::string menu =
        root / "ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Qor Lumet";
    const std::string menu_link = menu + "\\Qor Lumet.lnk";
    const std::string foreign_link = root / "user\\Desktop\\Qor Lumet.lnk";
    const std::string other = root / "other\\other.exe";
    ASSERT_TRUE(make_file(other));
    ASSERT_TRUE(varnel::create_shortcut(exe, public_link, dir, exe, cfg));
    ASSERT_TRUE(varnel::create_shortcut(exe, menu_link, dir, exe, cfg));
    ASSERT_TRUE(varnel::create_shortcut(other, foreign_link, root / "other", other, cfg));
    const std::string script = varnel::register_uninstaller(dir, exe, cfg);
    ASSERT_TRUE(exists(script));
    varnel::Config per_user = cfg;
    per_user.require_admin = false;
    varnel::register_uninstaller(dir, exe, per_user);
    ASSERT_TRUE(key_exists(HKEY_LOCAL_MACHINE, cfg.reg_uninstall_path));
    ASSERT_TRUE(key_exists(HKEY_CURRENT_USER, cfg.reg_uninstall_path));

    // The program runs while it is removed, as the uninstaller itself does.
    wine_test::Child running(exe, {"sleep", "60000"});
    ASSERT_TRUE(running.started());

    varnel::UninstallRequest request;
    request.program_path = exe;
    request.payload_files = {"main.exe", "analyzer.dll", "lindrel.dll"};
    request.desktop_entry_icon = false;
    const varnel::UninstallReport report = varnel::uninstall_installation(request, cfg);

    EXPECT_TRUE(report.failed.empty()) << varnel::uninstall_summary(report, cfg);
    for (const std::string& gone :
         {dir + "\\analyzer.dll", dir + "\\lindrel.dll", script, public_link, menu_link, menu})
        EXPECT_FALSE(exists(gone)) << gone;
    // The entry is deleted from both roots, in the 64-bit view it was written to.
    EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, cfg.reg_uninstall_path));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, cfg.reg_uninstall_path));
    // The link of the same name that starts another program stays.
    EXPECT_TRUE(exists(foreign_link));
    ASSERT_EQ(report.not_ours.size(), 1u) << varnel::uninstall_summary(report, cfg);
    EXPECT_EQ(report.not_ours[0].path, foreign_link);

    // The running program's file, then its emptied folder, wait for the next restart.
    EXPECT_TRUE(exists(exe));
    const std::vector<std::wstring> renames = pending_renames();
    EXPECT_TRUE(scheduled_for_deletion(renames, exe));
    EXPECT_TRUE(scheduled_for_deletion(renames, dir));
    ASSERT_EQ(report.at_restart.size(), 2u);
    EXPECT_EQ(report.at_restart[0].path, exe);
    EXPECT_EQ(report.at_restart[1].path, dir);
}

TEST(UninstallRemoval, ReadsTheTargetOfALinkWithNonLatinLetters) {
    wine_test::TempFolder root;
    const std::string dir = root / "Кор Люмет";
    ASSERT_TRUE(CreateDirectoryW(wide(dir).c_str(), nullptr));
    const std::string exe = dir + "\\main.exe";
    ASSERT_TRUE(make_file(exe));
    const std::string link = root / "Qor Lumet.lnk";
    ASSERT_TRUE(varnel::create_shortcut(exe, link, dir, exe));
    auto native = varnel::make_native_platform();
    EXPECT_EQ(native->read_shell_link_target(link), exe);
    EXPECT_EQ(native->read_shell_link_target(root / "missing.lnk"), std::nullopt);
}

TEST(UninstallRemoval, EntryKindsAndRemovalOfEmptyFolders) {
    wine_test::TempFolder root;
    auto native = varnel::make_native_platform();
    ASSERT_TRUE(make_file(root / "file"));
    ASSERT_TRUE(CreateDirectoryW(wide(root / "folder").c_str(), nullptr));
    ASSERT_TRUE(make_file(root / "folder\\inner"));
    EXPECT_EQ(native->entry_kind(root / "file"), varnel::EntryKind::File);
    EXPECT_EQ(native->entry_kind(root / "folder"), varnel::EntryKind::Folder);
    EXPECT_EQ(native->entry_kind(root / "none"), varnel::EntryKind::Missing);
    std::string error;
    EXPECT_FALSE(native->remove_empty_directory(root / "folder", error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(native->remove_file(root / "folder\\inner", error));
    EXPECT_TRUE(native->remove_empty_directory(root / "folder", error));
    EXPECT_FALSE(native->running_program_removable());
    // One file under two spellings of its name; a missing path is nobody's.
    EXPECT_TRUE(native->same_file(root / "file", root / "FILE"));
    EXPECT_TRUE(native->same_file(root / "file", root.path() + "/./file"));
    EXPECT_FALSE(native->same_file(root / "file", root / "folder"));
    EXPECT_FALSE(native->same_file(root / "none", root / "none"));
}

}  // namespace
