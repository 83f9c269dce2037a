// The registry stand-in: one INI file per key below a root folder.
#include "installer/sysops/posix/ini_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "posix_test_support.h"

namespace varnel::testing {
namespace {

using posix::RegistryValue;
using Type = RegistryValue::Type;

// The uninstall key that register_uninstaller writes under the machine hive. Each backslash
// segment becomes a folder below the hive folder, and the last segment becomes a ".ini" file, as
// the file path checked in the nine-value test shows.
const std::string kKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Qor Lumet";

// SetUp points QOR_REGISTRY_ROOT at a fresh temporary folder, so each test starts with both hive
// folders below tmp and nothing in them.
class IniRegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { env.set("QOR_REGISTRY_ROOT", tmp.path()); }
    // The hive folder is computed from the environment on every call, so a test can change
    // variables between calls and see a new answer.
    std::string root(RegistryRoot r) { return posix::registry_root_folder(r); }
    TempDir tmp;
    EnvGuard env;
};

// Precedence as traced: QOR_REGISTRY_ROOT decides both hives. Without it, the user hive goes to
// XDG_CONFIG_HOME, or else to HOME/.config, each followed by varnel/registry. The machine hive
// then falls back to a fixed folder under /var/lib, whatever HOME holds.
TEST_F(IniRegistryTest, RootsFollowTheOverrideAndTheUserConfigFolder) {
    EXPECT_EQ(root(RegistryRoot::LocalMachine), tmp / "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(root(RegistryRoot::CurrentUser), tmp / "HKEY_CURRENT_USER");
    env.unset("QOR_REGISTRY_ROOT");
    env.set("XDG_CONFIG_HOME", "/home/ann/.cfg");
    EXPECT_EQ(root(RegistryRoot::CurrentUser), "/home/ann/.cfg/varnel/registry/HKEY_CURRENT_USER");
    env.unset("XDG_CONFIG_HOME");
    env.set("HOME", "/home/ann");
    EXPECT_EQ(root(RegistryRoot::CurrentUser),
              "/home/ann/.config/varnel/registry/HKEY_CURRENT_USER");
    EXPECT_EQ(root(RegistryRoot::LocalMachine), "/var/lib/varnel/registry/HKEY_LOCAL_MACHINE");
}

// register_uninstaller returns the path of the script it writes into the installation folder. It
// records the entry under the machine hive only.
TEST_F(IniRegistryTest, UninstallEntryIsWrittenAsOneFileWithNineTypedValuesInOrder) {
    TempDir install;
    const std::string exe = install / "main";
    const std::string script = register_uninstaller(install.path(), exe);
    EXPECT_EQ(script, install / "Uninstall_Qor Lumet.vbs");

    const std::string file =
        tmp /
        "HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/Qor Lumet.ini";
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    // read_ini_key gives the values in file order, so the name list below also checks the order in
    // which they were written.
    const auto values = posix::read_ini_key(root(RegistryRoot::LocalMachine), kKey);
    ASSERT_TRUE(values);
    std::vector<std::string> names;
    for (const RegistryValue& v : *values) names.push_back(v.name);
    EXPECT_EQ(names, (std::vector<std::string>{"DisplayName", "DisplayVersion", "Publisher",
                                               "InstallLocation", "DisplayIcon", "UninstallString",
                                               "QuietUninstallString", "NoModify", "NoRepair"}));
    EXPECT_EQ(values->at(0).text, "Qor Lumet");
    EXPECT_EQ(values->at(2).text, "Norvane");
    EXPECT_EQ(values->at(3).text, install.path());
    EXPECT_EQ(values->at(4).text, exe);
    // The uninstall command holds the script path in double quotes. The quiet command is the very
    // same text.
    EXPECT_NE(values->at(5).text.find("\"" + script + "\""), std::string::npos);
    EXPECT_EQ(values->at(5).text, values->at(6).text);
    // Indices 0 to 6 are text values. The last two are numeric, and both hold 1.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(values->at(i).type, Type::String);
    EXPECT_EQ(values->at(7).type, Type::Dword);
    EXPECT_EQ(values->at(7).dword, 1u);
    EXPECT_EQ(values->at(8).dword, 1u);
    // Nothing under the user root.
    EXPECT_FALSE(std::filesystem::exists(tmp / "HKEY_CURRENT_USER"));
}

// Registering again rewrites the same file: still nine values, no duplicate names, and
// InstallLocation stays at index 3 but now names the second folder.
TEST_F(IniRegistryTest, SecondInstallationOverwritesTheValuesInPlace) {
    TempDir first, second;
    register_uninstaller(first.path(), first / "main");
    register_uninstaller(second.path(), second / "main");
    const auto values = posix::read_ini_key(root(RegistryRoot::LocalMachine), kKey);
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 9u);
    EXPECT_EQ(values->at(3).name, "InstallLocation");
    EXPECT_EQ(values->at(3).text, second.path());
}

// Each value must come back exactly as set: backslashes, '=', LF, CR, a literal backslash-n,
// brackets and ';'. 4294967295 is the largest 32-bit dword. A name holding '=' and an empty name
// are refused with false and never stored, which leaves three values.
TEST_F(IniRegistryTest, ValuesRoundTripWhateverTheyHold) {
    auto key = posix::create_ini_key(root(RegistryRoot::CurrentUser), "A\\B");
    ASSERT_TRUE(key);
    const std::string tricky = "C:\\Путь\\with = sign\nnew line\r\\n literal [x] ; y";
    EXPECT_TRUE(key->set_string("Tricky", tricky));
    EXPECT_TRUE(key->set_dword("Big", 4294967295u));
    EXPECT_TRUE(key->set_string("Empty", ""));
    EXPECT_FALSE(key->set_string("bad=name", "x"));
    EXPECT_FALSE(key->set_string("", "x"));
    ASSERT_TRUE(key->commit());
    const auto values = posix::read_ini_key(root(RegistryRoot::CurrentUser), "A\\B");
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 3u);
    EXPECT_EQ(values->at(0).text, tricky);
    EXPECT_EQ(values->at(1).dword, 4294967295u);
    EXPECT_EQ(values->at(2).text, "");
    // A sub-key lives beside its parent's file.
    EXPECT_TRUE(posix::create_ini_key(root(RegistryRoot::CurrentUser), "A\\B\\C"));
    EXPECT_TRUE(std::filesystem::is_regular_file(tmp / "HKEY_CURRENT_USER/A/B/C.ini"));
    EXPECT_EQ(posix::read_ini_key(root(RegistryRoot::CurrentUser), "A\\B")->size(), 3u);
}

// Each path is refused with nullptr. The list covers an empty path, ".." segments, an empty
// segment from a doubled or trailing backslash, a forward slash, and a lone ".".
TEST_F(IniRegistryTest, KeyPathsThatWouldLeaveTheRootAreRefused) {
    for (const char* bad : {"", "..\\x", "A\\..\\..\\x", "A\\\\B", "A/..", ".", "A\\"}) {
        EXPECT_EQ(posix::create_ini_key(root(RegistryRoot::CurrentUser), bad), nullptr) << bad;
    }
    // Nothing was written anywhere: not in the root, not beside it (where "..\\x" would land)
    // and not above the temporary folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp.path()))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    // These two checks cover where "..\\x" would land from the hive folder and from one level
    // higher.
    EXPECT_FALSE(std::filesystem::exists(tmp / "x.ini"));
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(tmp.path()).parent_path() / "x.ini"));
}

// An installation folder that others may write: a link planted at the script's name (an
// elevated installer would otherwise create a root-owned file wherever it points). The link
// is replaced by the script, and what it pointed at is not touched.
TEST_F(IniRegistryTest, LinkPlantedAtTheScriptIsReplacedAndItsTargetUntouched) {
    namespace fs = std::filesystem;
    // Two cases: a dangling link, and a link whose target holds content that must survive.
    struct Case {
        const char* what;
        bool target_exists;
    } cases[] = {{"dangling link", false}, {"link to an existing file", true}};
    // Fresh folders for each case, so one case's script or target cannot affect the other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir outside;
        TempDir install;
        const std::string target = outside / "x";
        if (c.target_exists) std::ofstream(target) << "someone else's file";
        const std::string script = install / "Uninstall_Qor Lumet.vbs";
        // A relative link, so it resolves to outside/x from inside the installation folder when
        // both temporary folders share a parent.
        fs::create_symlink("../" + fs::path(outside.path()).filename().string() + "/x", script);
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(script)));

        // The returned path is the link's own name. The script is placed there instead of wherever
        // the link pointed.
        EXPECT_EQ(register_uninstaller(install.path(), install / "main"), script);

        // The name is now a regular file in its own right, which shows the link was replaced
        // rather than followed.
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(script)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(script)));
        // The same two leading bytes the unwritable-root test expects of a freshly written script
        // show the new content landed at the name.
        EXPECT_EQ(read_file(script).substr(0, 2), "\xFF\xFE");
        if (c.target_exists)
            EXPECT_EQ(read_file(target), "someone else's file");
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "created through the link";
        // Nothing but the script (no temporary file) is left in the folder.
        std::vector<std::string> names;
        // A listing that holds only the script shows that any temporary file used for the
        // replacement did not stay behind.
        for (const auto& entry : fs::directory_iterator(install.path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"Uninstall_Qor Lumet.vbs"});
    }
}

// A regular file at the root path makes every key folder impossible to create.
// register_uninstaller does not throw, still writes the script, and no key can be read back.
TEST_F(IniRegistryTest, UnwritableRootLeavesNoEntryAndNoError) {
    { std::ofstream(tmp / "blocker") << "a file where the root folder should be"; }
    env.set("QOR_REGISTRY_ROOT", tmp / "blocker");
    TempDir install;
    EXPECT_NO_THROW(register_uninstaller(install.path(), install / "main"));
    EXPECT_FALSE(posix::read_ini_key(root(RegistryRoot::LocalMachine), kKey));
    // The script is written all the same.
    EXPECT_EQ(read_file(install / "Uninstall_Qor Lumet.vbs").substr(0, 2), "\xFF\xFE");
}

// What may stand at a key's file: each has one outcome, and none blocks (a pipe would block an
// ordinary open until a writer came).
TEST_F(IniRegistryTest, WhatStandsAtTheKeysFileIsReadOrRefusedWithoutBlocking) {
    namespace fs = std::filesystem;
    using Status = posix::IniKeyRead::Status;
    // Key A\B under the user hive maps to this file, and each case plants something at it before
    // reading.
    const std::string file = tmp / "HKEY_CURRENT_USER/A/B.ini";
    struct Case {
        const char* what;
        std::function<void()> make;
        Status status;
        std::string error;  // Failed: the reason
    };
    // Each case has exactly one status. The error text is empty unless the status is Failed.
    const Case cases[] = {
        {"nothing", [] {}, Status::Missing, ""},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, Status::Failed,
         "not a regular file (a pipe or a device stands where the entry's file belongs)"},
        {"a folder", [&] { fs::create_directory(file); }, Status::Failed,
         "a folder stands where the entry's file belongs"},
        {"a link to a key file",
         [&] {
             // The link's target is a well-formed key file, so the link is refused for being a
             // link and not for its content.
             std::ofstream(tmp / "elsewhere.ini") << "[A\\B]\nName=sz:x\n";
             fs::create_symlink(tmp / "elsewhere.ini", file);
         },
         Status::Failed, "a link stands where the entry's file belongs"},
        {"CR LF line ends",
         [&] {
             // CR LF line ends are accepted: the doubled backslash reads back as one ("C:\\x"),
             // and "dword:7" becomes the number 7.
             std::ofstream(file, std::ios::binary) << "[A\\B]\r\nName=sz:C:\\\\x\r\nN=dword:7\r\n";
         },
         Status::Read, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hive is rebuilt before each case, so a pipe, folder or link left by one case cannot
        // affect the next.
        fs::remove_all(tmp / "HKEY_CURRENT_USER");
        fs::create_directories(tmp / "HKEY_CURRENT_USER/A");
        c.make();
        const posix::IniKeyRead read =
            posix::read_ini_key_checked(root(RegistryRoot::CurrentUser), "A\\B");
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.error, c.error);
        // Only a Read result carries values to check.
        if (c.status == Status::Read) {
            ASSERT_EQ(read.values.size(), 2u);
            EXPECT_EQ(read.values[0].text, "C:\\x");
            EXPECT_EQ(read.values[1].dword, 7u);
        }
    }
}

}  // namespace
}  // namespace varnel::testing
