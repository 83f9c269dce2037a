// Uninstallation on the real Win32 facilities: an installation made by the installer's own
// operations in a private folder, with a key of the test's own, then removed.
#include "installer/sysops/uninstall_removal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/sysops/config.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "installer/sysops/win/path_compare.h"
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

// Whether the list asks for `path` to be deleted (a source followed by an empty target),
// the path compared as Windows compares paths.
bool scheduled_for_deletion(const std::vector<std::wstring>& renames, const std::string& path) {
    for (std::size_t i = 0; i + 1 < renames.size(); ++i) {
        if (varnel::win::same_windows_path(renames[i], wide(path)) && renames[i + 1].empty())
            return true;
    }
    return false;
}

// A file with a few bytes; false on failure.
bool make_file(const std::string& path) { return wine_test::write_bytes(path, "binary"); }

std::string upper(const std::string& text) {
    std::wstring w = wide(text);
    CharUpperBuffW(w.data(), static_cast<DWORD>(w.size()));
    return wine_test::utf8(w);
}

// An installation made by the installer's own operations in a private root, and the
// uninstaller run from its installed program (a copy of the helper), as the uninstall script
// starts it.
class Installation {
  public:
    explicit Installation(const std::string& folder_name)
        : dir(root / folder_name), exe(dir + "\\main.exe") {
        cfg.reg_uninstall_path =
            kUninstallBase + std::string("Qor Lumet uninstall ") + wine_test::unique_suffix();
        for (const char* folder : {"\\Public", "\\user", "\\user\\AppData",
                                   "\\user\\AppData\\Roaming", "\\ProgramData", "\\other"})
            EXPECT_TRUE(CreateDirectoryW(wide(root.path() + folder).c_str(), nullptr)) << folder;
        EXPECT_TRUE(CreateDirectoryW(wide(dir).c_str(), nullptr));
        EXPECT_TRUE(
            CopyFileW(wide(wine_test::helper_exe_path()).c_str(), wide(exe).c_str(), FALSE));
        EXPECT_TRUE(make_file(dir + "\\analyzer.dll"));
        EXPECT_TRUE(make_file(dir + "\\lindrel.dll"));
        const std::vector<qor::ShippedFile> shipped = {
            {"analyzer.dll", 6, qor::digest_of("binary")},
            {"lindrel.dll", 6, qor::digest_of("binary")}};
        EXPECT_TRUE(wine_test::write_bytes(record, qor::format_manifest(shipped)));
    }
    ~Installation() {
        for (HKEY key : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            RegDeleteTreeW(key, wide(cfg.reg_uninstall_path).c_str());
    }

    // Runs the uninstaller from `program` (the installed program, spelled as the start names
    // it); its exit code, and its closing text in `summary`.
    std::optional<DWORD> uninstall(const std::string& program, std::string& summary) {
        wine_test::Child uninstaller(program, {"uninstall", out, cfg.reg_uninstall_path, record});
        const auto code = uninstaller.wait(60000);
        summary = wine_test::read_bytes(out).value_or("(no closing text)");
        return code;
    }

    wine_test::TempFolder root;
    wine_test::ScopedEnv pub{"PUBLIC", root / "Public"};
    wine_test::ScopedEnv user{"USERPROFILE", root / "user"};
    wine_test::ScopedEnv data{"PROGRAMDATA", root / "ProgramData"};
    wine_test::ScopedEnv appdata{"APPDATA", root / "user\\AppData\\Roaming"};
    varnel::Config cfg = varnel::shipped_config();
    const std::string dir;
    const std::string exe;
    const std::string record = root / "record.txt";
    const std::string out = root / "summary.txt";
};

TEST(UninstallRemoval, RemovesTheInstallationAndSchedulesTheRunningProgram) {
    Installation inst("Qor Lumet");
    const std::string& dir = inst.dir;
    const std::string& exe = inst.exe;
    const varnel::Config& cfg = inst.cfg;
    ASSERT_TRUE(CreateDirectoryW(wide(inst.root / "Public\\Desktop").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(wide(inst.root / "user\\Desktop").c_str(), nullptr));
    const std::string public_link = inst.root / "Public\\Desktop\\Qor Lumet.lnk";
    const std::string menu =
        inst.root / "ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Qor Lumet";
    const std::string menu_link = menu + "\\Qor Lumet.lnk";
    const std::string foreign_link = inst.root / "user\\Desktop\\Qor Lumet.lnk";
    const std::string other = inst.root / "other\\other.exe";
    ASSERT_TRUE(make_file(other));
    ASSERT_TRUE(varnel::create_shortcut(exe, public_link, dir, exe, cfg));
    ASSERT_TRUE(varnel::create_shortcut(exe, menu_link, dir, exe, cfg));
    ASSERT_TRUE(varnel::create_shortcut(other, foreign_link, inst.root / "other", other, cfg));
    const std::string script = varnel::register_uninstaller(dir, exe, cfg);
    ASSERT_TRUE(exists(script));
    varnel::Config per_user = cfg;
    per_user.require_admin = false;
    varnel::register_uninstaller(dir, exe, per_user);
    ASSERT_TRUE(key_exists(HKEY_LOCAL_MACHINE, cfg.reg_uninstall_path));
    ASSERT_TRUE(key_exists(HKEY_CURRENT_USER, cfg.reg_uninstall_path));

    std::string summary;
    EXPECT_EQ(inst.uninstall(exe, summary), 0u) << summary;
    for (const std::string& gone :
         {dir + "\\analyzer.dll", dir + "\\lindrel.dll", script, public_link, menu_link, menu})
        EXPECT_FALSE(exists(gone)) << gone;
    // The entry is deleted from both roots, in the 64-bit view it was written to.
    EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, cfg.reg_uninstall_path));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, cfg.reg_uninstall_path));
    // The link of the same name that starts another program stays.
    EXPECT_TRUE(exists(foreign_link));
    EXPECT_NE(summary.find(foreign_link + ": it starts another program"), std::string::npos)
        << summary;

    // The running program's file, then its emptied folder, wait for the next restart.
    EXPECT_TRUE(exists(exe));
    const std::vector<std::wstring> renames = pending_renames();
    EXPECT_TRUE(scheduled_for_deletion(renames, exe)) << summary;
    EXPECT_TRUE(scheduled_for_deletion(renames, dir)) << summary;
}

// A folder named in Cyrillic, its entry's InstallLocation spelled otherwise, shortcuts on a
// Russian public desktop and in the per-user Start menu, and the program started under its
// name in other letter case while a copy of it runs.
TEST(UninstallRemoval, NonLatinInstallationStartedUnderAnotherSpelling) {
    Installation inst("Кор Люмет");
    const std::string& dir = inst.dir;
    const std::string& exe = inst.exe;
    varnel::Config cfg = inst.cfg;
    cfg.require_admin = false;  // a per-user installation: its menu under APPDATA
    ASSERT_TRUE(CreateDirectoryW(wide(inst.root / "Public\\Рабочий стол").c_str(), nullptr));
    const std::string desktop_link = inst.root / "Public\\Рабочий стол\\Qor Lumet.lnk";
    const std::string menu =
        inst.root /
        "user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Qor "
        "Lumet";
    const std::string menu_link = menu + "\\Qor Lumet.lnk";
    ASSERT_TRUE(varnel::create_shortcut(exe, desktop_link, dir, exe, cfg));
    ASSERT_TRUE(varnel::create_shortcut(exe, menu_link, dir, exe, cfg));
    const std::string script = varnel::register_uninstaller(upper(dir) + "\\.", exe, cfg);
    ASSERT_TRUE(exists(script));
    ASSERT_TRUE(key_exists(HKEY_CURRENT_USER, cfg.reg_uninstall_path));

    wine_test::Child running(exe, {"sleep", "60000"});
    ASSERT_TRUE(running.started());
    ASSERT_FALSE(running.wait(200).has_value());

    std::string summary;
    // Never ended by its own closing of running copies: it ends with its own code.
    EXPECT_EQ(inst.uninstall(upper(exe), summary), 0u) << summary;
    EXPECT_TRUE(running.wait(5000).has_value()) << "the running copy was not ended";
    for (const std::string& gone :
         {dir + "\\analyzer.dll", dir + "\\lindrel.dll", script, desktop_link, menu_link, menu})
        EXPECT_FALSE(exists(gone)) << gone << "\n" << summary;
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, cfg.reg_uninstall_path)) << summary;
    const std::vector<std::wstring> renames = pending_renames();
    EXPECT_TRUE(scheduled_for_deletion(renames, exe)) << summary;
    EXPECT_TRUE(scheduled_for_deletion(renames, dir)) << summary;
}

// A copy of the program folder, its script naming the real installation: nothing is removed.
TEST(UninstallRemoval, ACopyOfTheProgramFolderRemovesNothing) {
    Installation inst("Qor Lumet");
    const std::string script = varnel::register_uninstaller(inst.dir, inst.exe, inst.cfg);
    const std::string copy = inst.root / "Downloads";
    ASSERT_TRUE(CreateDirectoryW(wide(copy).c_str(), nullptr));
    for (const char* name :
         {"\\main.exe", "\\analyzer.dll", "\\lindrel.dll", "\\Uninstall_Qor Lumet.vbs"})
        ASSERT_TRUE(CopyFileW(wide(inst.dir + name).c_str(), wide(copy + name).c_str(), FALSE));
    std::string summary;
    EXPECT_EQ(inst.uninstall(copy + "\\main.exe", summary), 1u) << summary;
    EXPECT_EQ(summary.rfind("The folder " + copy + " is not an installation of Qor Lumet", 0), 0u)
        << summary;
    for (const char* name :
         {"\\main.exe", "\\analyzer.dll", "\\lindrel.dll", "\\Uninstall_Qor Lumet.vbs"}) {
        EXPECT_TRUE(exists(copy + name)) << name;
        EXPECT_TRUE(exists(inst.dir + name)) << name;
    }
    EXPECT_FALSE(scheduled_for_deletion(pending_renames(), copy + "\\main.exe"));
}

// A junction in place of the installation folder is not entered.
TEST(UninstallRemoval, AReparsePointInPlaceOfTheFolderIsRefused) {
    wine_test::TempFolder root;
    ASSERT_TRUE(CreateDirectoryW(wide(root / "real").c_str(), nullptr));
    auto native = varnel::make_native_platform();
    std::string error;
    EXPECT_TRUE(native->open_folder(root / "real", error)) << error;
    if (!CreateSymbolicLinkW(wide(root / "linked").c_str(), wide(root / "real").c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        native->entry_kind(root / "linked") != varnel::EntryKind::Link)
        GTEST_SKIP() << "no folder link that shows as a reparse point can be made here";
    EXPECT_EQ(native->open_folder(root / "linked", error), nullptr);
    EXPECT_EQ(error, "a link stands in place of the folder");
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
