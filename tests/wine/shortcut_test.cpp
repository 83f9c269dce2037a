// Shell links written by create_shortcut, read back through the shell's own link object.
#include <windows.h>
// The Windows headers below build on windows.h, which must come first.
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

#include "installer/sysops/sysops.h"
#include "wine_support.h"

namespace {

using wine_test::utf8;
using wine_test::wide;

struct LinkContents {
    std::string target;     // resolved from the link's item list
    std::string path_text;  // the link's path text (IShellLinkW::GetPath)
    std::string working_dir;
    std::string icon;
    int icon_index = -1;
};

// What a link file holds, as IShellLinkW reports it; nullopt when it cannot be loaded.
std::optional<LinkContents> read_link(const std::string& link_path) {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<LinkContents> result;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(wide(link_path).c_str(), STGM_READ))) {
        wchar_t buffer[MAX_PATH] = {};
        LinkContents c;
        // The target as the shell resolves it when the link is started: from the link's item
        // list. (Wine keeps only an ANSI copy of the path text that GetPath reports, so that
        // text loses letters outside the ANSI code page; the item list keeps them.)
        PIDLIST_ABSOLUTE items = nullptr;
        if (SUCCEEDED(link->GetIDList(&items)) && items != nullptr) {
            if (SHGetPathFromIDListW(items, buffer)) c.target = utf8(buffer);
            CoTaskMemFree(items);
        }
        buffer[0] = L'\0';
        if (SUCCEEDED(link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH))) {
            c.path_text = utf8(buffer);
        }
        buffer[0] = L'\0';
        if (SUCCEEDED(link->GetWorkingDirectory(buffer, MAX_PATH))) c.working_dir = utf8(buffer);
        buffer[0] = L'\0';
        if (SUCCEEDED(link->GetIconLocation(buffer, MAX_PATH, &c.icon_index)))
            c.icon = utf8(buffer);
        result = c;
    }
    if (file != nullptr) file->Release();
    if (link != nullptr) link->Release();
    if (SUCCEEDED(init)) CoUninitialize();
    return result;
}

// An installation folder holding a program file, as the worker leaves it.
std::string make_installed_program(const wine_test::TempFolder& dir,
                                   const std::string& folder_name) {
    const std::string install_dir = dir / folder_name;
    EXPECT_TRUE(CreateDirectoryW(wide(install_dir).c_str(), nullptr));
    const std::string exe = install_dir + "\\main.exe";
    EXPECT_TRUE(CopyFileW(wide(wine_test::helper_exe_path()).c_str(), wide(exe).c_str(), FALSE));
    return exe;
}

TEST(CreateShortcut, LinkHoldsTargetWorkingFolderAndIcon) {
    wine_test::TempFolder dir;
    // An apostrophe and non-Latin letters in the paths reach the link unchanged.
    for (const std::string folder : {"Qor Lumet", "Owner's Tools", "Кор Люмет"}) {
        const std::string exe = make_installed_program(dir, folder);
        const std::string install_dir = dir / folder;
        // The Start-menu folder does not exist yet: create_shortcut makes it.
        const std::string link = dir / ("Programs " + folder) + "\\Qor Lumet\\Qor Lumet.lnk";

        ASSERT_TRUE(varnel::create_shortcut(exe, link, install_dir, exe)) << folder;

        const std::optional<LinkContents> read = read_link(link);
        ASSERT_TRUE(read.has_value()) << folder;
        EXPECT_EQ(read->target, exe);
        // Wine keeps the path text in the ANSI code page only; Latin paths come back whole.
        if (folder != "Кор Люмет") {
            EXPECT_EQ(read->path_text, exe);
        }
        EXPECT_EQ(read->working_dir, install_dir);
        EXPECT_EQ(read->icon, exe);
        EXPECT_EQ(read->icon_index, 0);
    }
}

TEST(CreateShortcut, EmptyWorkingFolderMeansTheTargetsFolderAndEmptyIconSetsNone) {
    wine_test::TempFolder dir;
    const std::string exe = make_installed_program(dir, "Qor Lumet");
    const std::string link = dir / "Qor Lumet.lnk";

    ASSERT_TRUE(varnel::create_shortcut(exe, link));

    const std::optional<LinkContents> read = read_link(link);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->target, exe);
    EXPECT_EQ(read->working_dir, dir / "Qor Lumet");
    EXPECT_EQ(read->icon, "");
}

TEST(CreateShortcut, ExistingLinkIsWrittenOver) {
    wine_test::TempFolder dir;
    const std::string old_exe = make_installed_program(dir, "old");
    const std::string new_exe = make_installed_program(dir, "new");
    const std::string link = dir / "Qor Lumet.lnk";
    ASSERT_TRUE(varnel::create_shortcut(old_exe, link, dir / "old", old_exe));

    ASSERT_TRUE(varnel::create_shortcut(new_exe, link, dir / "new", new_exe));

    const std::optional<LinkContents> read = read_link(link);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->target, new_exe);
    EXPECT_EQ(read->working_dir, dir / "new");
}

TEST(CreateShortcut, FolderThatCannotBeCreatedGivesFalse) {
    wine_test::TempFolder dir;
    const std::string exe = make_installed_program(dir, "Qor Lumet");
    ASSERT_TRUE(wine_test::write_bytes(dir / "blocker", "a file where the folder should be"));

    EXPECT_FALSE(varnel::create_shortcut(exe, dir / "blocker" + "\\Qor Lumet\\Qor Lumet.lnk"));
}

}  // namespace
