// Removing an installation's shortcuts and uninstall entries over the in-memory
// Windows-style platform: only those that start or name this installation.
#include "uninstall_fixture.h"

namespace varnel::testing {
namespace {

TEST_F(UninstallRemovalTest, ShortcutsThatStartAnotherProgramStay) {
    // The user's own desktop carries a link of the same name to some other program, and the
    // product's Start-menu folder holds a file of the user's.
    fake.add_file(kUserLink, "shell link to C:\\Tools\\other.exe");
    fake.add_file(kMenu + "\\readme.txt");
    const UninstallReport report = uninstall();
    EXPECT_EQ(fake.file(kUserLink), "shell link to C:\\Tools\\other.exe");
    EXPECT_FALSE(fake.exists(kPublicLink));
    EXPECT_FALSE(fake.exists(kMenuLink));
    EXPECT_TRUE(fake.is_directory(kMenu));
    EXPECT_EQ(paths(report.not_ours), (std::vector<std::string>{kUserLink}));
    EXPECT_NE(uninstall_summary(report, cfg)
                  .find("Left in place, not part of this installation:\n\u2022 " + kUserLink +
                        ": it starts another program: C:\\Tools\\other.exe"),
              std::string::npos);
}

TEST_F(UninstallRemovalTest, ShortcutTargetsCompareAsWindowsPaths) {
    fake.add_file(kUserLink, "shell link to c:/program files/QOR LUMET/Main.exe");
    uninstall();
    EXPECT_FALSE(fake.exists(kUserLink));
}

TEST_F(UninstallRemovalTest, EntriesUnderBothRootsThatNameThisFolderAreDeleted) {
    Config per_user = cfg;
    per_user.require_admin = false;
    register_uninstaller(kDir + "\\", kExe, per_user);  // a trailing separator changes nothing
    ASSERT_TRUE(fake.registry.count({RegistryRoot::CurrentUser, kKey}));
    const UninstallReport report = uninstall();
    EXPECT_TRUE(fake.registry.empty());
    EXPECT_EQ(fake.keys_deleted,
              (std::vector<std::pair<RegistryRoot, std::string>>{
                  {RegistryRoot::LocalMachine, kKey}, {RegistryRoot::CurrentUser, kKey}}));
}

TEST_F(UninstallRemovalTest, AnEntryOfAnotherInstallationStays) {
    Config per_user = cfg;
    per_user.require_admin = false;
    register_uninstaller("D:\\Apps\\Qor Lumet", "D:\\Apps\\Qor Lumet\\main.exe", per_user);
    fake.registry[{RegistryRoot::LocalMachine, kKey}].erase("InstallLocation");
    const UninstallReport report = uninstall();
    EXPECT_TRUE(fake.registry.count({RegistryRoot::CurrentUser, kKey}));
    EXPECT_TRUE(fake.registry.count({RegistryRoot::LocalMachine, kKey}));
    ASSERT_EQ(report.not_ours.size(), 2u);
    EXPECT_EQ(report.not_ours[0].reason, "it names no installation folder");
    EXPECT_EQ(report.not_ours[1].path, "HKEY_CURRENT_USER\\" + kKey);
    EXPECT_EQ(report.not_ours[1].reason, "it belongs to the installation in D:\\Apps\\Qor Lumet");
}

// While a program file stays, so do the ways to start it and to remove it; the entry goes
// last, after everything else.
TEST_F(UninstallRemovalTest, EntryScriptAndShortcutsStayWhileAProgramFileRemains) {
    fake.undeletable.insert(kDir + "\\lindrel.dll");
    const UninstallReport report = uninstall();
    EXPECT_TRUE(fake.exists(kDir + "\\lindrel.dll"));
    for (const std::string& kept : {kScript, kPublicLink, kMenuLink})
        EXPECT_TRUE(fake.exists(kept)) << kept;
    EXPECT_TRUE(fake.registry.count({RegistryRoot::LocalMachine, kKey}));
    EXPECT_TRUE(uninstall_incomplete(report));
    EXPECT_NE(uninstall_summary(report, cfg)
                  .find("Kept while program files of this installation remain (run the "
                        "uninstaller again once they can be removed):\n\u2022 " +
                        kExe + "\n\u2022 " + kScript + "\n\u2022 HKEY_LOCAL_MACHINE\\" + kKey),
              std::string::npos)
        << uninstall_summary(report, cfg);

    // Once it can go, a second run finishes, and the entry is the last thing removed.
    fake.undeletable.clear();
    fake.events.clear();
    const UninstallReport second = uninstall();
    EXPECT_TRUE(second.failed.empty()) << uninstall_summary(second, cfg);
    EXPECT_FALSE(fake.registry.count({RegistryRoot::LocalMachine, kKey}));
    std::size_t last_removal = 0;
    for (std::size_t i = 0; i < fake.events.size(); ++i)
        if (fake.events[i].starts_with("remove ")) last_removal = i;
    EXPECT_LT(last_removal, event_index("delete key " + kKey));
}

// A moved installation: the entry and the shortcuts of its old place start a program that is
// gone, and nothing else could ever remove them; they go with it while that place is missing.
// A later run from a backup of the same folder finds none of them and says so.
TEST_F(UninstallRemovalTest, AMovedFolderTakesTheEntryAndShortcutsOfItsMissingOldPlace) {
    // The installer wrote the folder D:\Old\Qor Lumet; it was moved here since.
    const std::string old_dir = "D:\\Old\\Qor Lumet";
    fake.registry.clear();
    fake.registry[{RegistryRoot::LocalMachine, kKey}]["InstallLocation"] = old_dir;
    fake.add_file(kScript, uninstall_script_text(old_dir + "\\main.exe", "runas"));
    fake.add_file(kPublicLink, "shell link to " + old_dir + "\\main.exe");
    // A shortcut of the same name that starts a program somewhere else is not ours.
    fake.add_file(kUserLink, "shell link to D:\\Other\\main.exe");
    const std::string backup = "C:\\Backup\\Qor Lumet";
    fake.add_file(backup + "\\main.exe", kBuilt);
    fake.add_file(backup + "\\Uninstall_Qor Lumet.vbs", *fake.file(kScript));
    fake.program_removable_while_running = true;

    const UninstallReport report = uninstall();
    EXPECT_FALSE(fake.exists(kDir));
    EXPECT_FALSE(fake.exists(kPublicLink));
    EXPECT_TRUE(fake.exists(kUserLink));
    EXPECT_FALSE(fake.registry.count({RegistryRoot::LocalMachine, kKey}));
    std::string summary = uninstall_summary(report, cfg);
    EXPECT_NE(summary.find("This folder was moved here after the installation, from "
                           "D:\\Old\\Qor Lumet, where nothing is left now. Its entry in the "
                           "list of installed programs and its shortcut, made for that place, "
                           "were removed too."),
              std::string::npos)
        << summary;
    EXPECT_FALSE(uninstall_incomplete(report)) << summary;

    fake.own_executable = backup + "\\main.exe";
    UninstallRequest request;
    request.program_path = fake.own_executable;
    const UninstallReport later = uninstall_installation(request, cfg);
    EXPECT_FALSE(fake.exists(backup));
    summary = uninstall_summary(later, cfg);
    EXPECT_NE(summary.find("from D:\\Old\\Qor Lumet, where nothing is left now. No shortcut or "
                           "entry of that place was found."),
              std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("kept"), std::string::npos) << summary;
}

TEST_F(UninstallRemovalTest, AnUnreadableEntryIsAFailureNotAnAbsence) {
    fake.program_removable_while_running = true;
    Config per_user = cfg;
    per_user.require_admin = false;
    register_uninstaller(kDir, kExe, per_user);
    fake.unreadable_keys[{RegistryRoot::LocalMachine, kKey}] = "not a regular file";
    const UninstallReport report = uninstall();
    EXPECT_TRUE(uninstall_incomplete(report));
    ASSERT_EQ(paths(report.failed), (std::vector<std::string>{"HKEY_LOCAL_MACHINE\\" + kKey}));
    EXPECT_EQ(report.failed[0].reason, "could not be read: not a regular file");
    EXPECT_FALSE(fake.registry.count({RegistryRoot::CurrentUser, kKey}));
}

}  // namespace
}  // namespace varnel::testing
