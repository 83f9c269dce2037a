// Uninstallation over the in-memory Windows-style platform: an installation made by the
// installer's own operations, then removed.
#include "installer/sysops/uninstall_removal.h"

#include <algorithm>

#include "fake_fixture.h"

namespace varnel::testing {
namespace {

const std::string kDir = "C:\\Program Files\\Qor Lumet";
const std::string kExe = kDir + "\\main.exe";
const std::string kScript = kDir + "\\Uninstall_Qor Lumet.vbs";
const std::string kPublicLink = "C:\\Users\\Public\\Desktop\\Qor Lumet.lnk";
const std::string kUserLink = "C:\\Users\\user\\Desktop\\Qor Lumet.lnk";
const std::string kMenu = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Qor Lumet";
const std::string kMenuLink = kMenu + "\\Qor Lumet.lnk";
const std::string kKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Qor Lumet";
const std::vector<std::string> kPayload = {"main.exe", "analyzer.dll", "lindrel.dll"};

class UninstallRemovalTest : public FakeSysopsTest {
  protected:
    void SetUp() override {
        fake.env = {{"PUBLIC", "C:\\Users\\Public"},
                    {"USERPROFILE", "C:\\Users\\user"},
                    {"PROGRAMDATA", "C:\\ProgramData"},
                    {"APPDATA", "C:\\Users\\user\\AppData\\Roaming"},
                    {"SystemRoot", "C:\\Windows"}};
        fake.add_dir("C:\\Users\\Public\\Desktop");
        fake.add_dir("C:\\Users\\user\\Desktop");
        fake.own_executable = kExe;
        install();
        fake.events.clear();
    }

    // What the installation worker leaves: the payload, both shortcuts, script and entry.
    void install() {
        for (const std::string& name : kPayload) fake.add_file(kDir + "\\" + name, "binary");
        ASSERT_TRUE(create_shortcut(kExe, kPublicLink, kDir, kExe, cfg));
        fake.add_dir(kMenu);
        ASSERT_TRUE(create_shortcut(kExe, kMenuLink, kDir, kExe, cfg));
        register_uninstaller(kDir, kExe, cfg);
    }

    UninstallReport uninstall() {
        UninstallRequest request;
        request.program_path = kExe;
        request.payload_files = kPayload;
        request.desktop_entry_icon = false;
        return uninstall_installation(request, cfg);
    }

    static std::vector<std::string> paths(const std::vector<RemovedItem>& items) {
        std::vector<std::string> out;
        for (const RemovedItem& item : items) out.push_back(item.path);
        return out;
    }
    static std::vector<std::string> paths(const std::vector<KeptItem>& items) {
        std::vector<std::string> out;
        for (const KeptItem& item : items) out.push_back(item.path);
        return out;
    }
    std::size_t event_index(const std::string& event) const {
        return static_cast<std::size_t>(std::find(fake.events.begin(), fake.events.end(), event) -
                                        fake.events.begin());
    }
};

TEST_F(UninstallRemovalTest, RemovesEverythingAndSchedulesItsOwnFileAndThenTheFolder) {
    const UninstallReport report = uninstall();

    for (const std::string& gone :
         {kDir + "\\analyzer.dll", kDir + "\\lindrel.dll", kScript, kPublicLink, kMenuLink, kMenu})
        EXPECT_FALSE(fake.exists(gone)) << gone;
    EXPECT_FALSE(fake.registry.count({RegistryRoot::LocalMachine, kKey}));
    // The running program cannot delete itself: its file, then the emptied folder, go at the
    // next restart, in that order.
    EXPECT_EQ(fake.restart_removals, (std::vector<std::string>{kExe, kDir}));
    EXPECT_EQ(paths(report.at_restart), (std::vector<std::string>{kExe, kDir}));
    EXPECT_TRUE(report.failed.empty());
    EXPECT_TRUE(report.not_ours.empty());
    EXPECT_TRUE(report.user_files.empty());
    // Other copies are ended before anything is removed.
    ASSERT_EQ(fake.kills, (std::vector<std::string>{"main.exe"}));
    EXPECT_LT(event_index("kill main.exe"), event_index("remove " + kDir + "\\analyzer.dll"));

    EXPECT_EQ(uninstall_summary(report, cfg),
              "Qor Lumet has been removed from this computer.\n\n"
              "Removed:\n"
              "\u2022 program files (2)\n"
              "\u2022 uninstall script\n"
              "\u2022 desktop shortcut\n"
              "\u2022 Start-menu shortcut\n"
              "\u2022 Start-menu folder\n"
              "\u2022 uninstall entry\n\n"
              "Removed when the computer restarts (a running program cannot delete its own "
              "file):\n"
              "\u2022 C:\\Program Files\\Qor Lumet\\main.exe\n"
              "\u2022 C:\\Program Files\\Qor Lumet");
    EXPECT_FALSE(uninstall_incomplete(report));
}

TEST_F(UninstallRemovalTest, WhereTheProgramMayDeleteItselfTheFolderGoesAtOnce) {
    fake.program_removable_while_running = true;
    const UninstallReport report = uninstall();
    EXPECT_FALSE(fake.exists(kExe));
    EXPECT_FALSE(fake.exists(kDir));
    EXPECT_TRUE(fake.restart_removals.empty());
    ASSERT_FALSE(report.removed.empty());
    EXPECT_EQ(report.removed.back().what, "installation folder");
    // The folder goes after its last file.
    EXPECT_LT(event_index("remove " + kExe), event_index("rmdir " + kDir));
}

TEST_F(UninstallRemovalTest, UserFilesKeepTheFolderAndTheSummarySaysWhy) {
    fake.program_removable_while_running = true;
    fake.add_file(kDir + "\\notes.txt", "mine");
    fake.add_dir(kDir + "\\exports");
    const UninstallReport report = uninstall();
    EXPECT_EQ(fake.file(kDir + "\\notes.txt"), "mine");
    EXPECT_TRUE(fake.is_directory(kDir + "\\exports"));
    EXPECT_FALSE(fake.exists(kExe));
    EXPECT_EQ(report.user_files, (std::vector<std::string>{"exports", "notes.txt"}));
    const std::string summary = uninstall_summary(report, cfg);
    EXPECT_NE(summary.find("The folder C:\\Program Files\\Qor Lumet was kept because it holds "
                           "files that were not installed with Qor Lumet:\n\u2022 exports\n\u2022 "
                           "notes.txt"),
              std::string::npos)
        << summary;
    EXPECT_FALSE(uninstall_incomplete(report));
}

TEST_F(UninstallRemovalTest, ScheduledProgramWithUserFilesDoesNotScheduleTheFolder) {
    fake.add_file(kDir + "\\notes.txt");
    uninstall();
    EXPECT_EQ(fake.restart_removals, (std::vector<std::string>{kExe}));
}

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

TEST_F(UninstallRemovalTest, OneFailureNeverStopsTheRest) {
    fake.program_removable_while_running = true;
    fake.undeletable.insert(kDir + "\\analyzer.dll");
    fake.undeletable_keys.insert({RegistryRoot::LocalMachine, kKey});
    const UninstallReport report = uninstall();
    EXPECT_TRUE(fake.exists(kDir + "\\analyzer.dll"));
    for (const std::string& gone : {kDir + "\\lindrel.dll", kScript, kPublicLink, kMenuLink, kExe})
        EXPECT_FALSE(fake.exists(gone)) << gone;
    EXPECT_EQ(paths(report.failed),
              (std::vector<std::string>{kDir + "\\analyzer.dll", "HKEY_LOCAL_MACHINE\\" + kKey}));
    // The folder stays for the file that could not go; it is no user file.
    EXPECT_TRUE(fake.is_directory(kDir));
    EXPECT_TRUE(report.user_files.empty());
    EXPECT_TRUE(uninstall_incomplete(report));
    const std::string summary = uninstall_summary(report, cfg);
    EXPECT_EQ(summary.rfind("Qor Lumet could not be removed completely.", 0), 0u) << summary;
    EXPECT_NE(summary.find("Could not be removed:\n\u2022 " + kDir +
                           "\\analyzer.dll: Access is denied.\n\u2022 HKEY_LOCAL_MACHINE\\" + kKey +
                           ": Access is denied."),
              std::string::npos)
        << summary;
}

TEST_F(UninstallRemovalTest, OwnFileThatCannotBeScheduledIsReported) {
    fake.restart_removal_succeeds = false;
    const UninstallReport report = uninstall();
    ASSERT_EQ(paths(report.failed), (std::vector<std::string>{kExe}));
    EXPECT_NE(report.failed[0].reason.find("Access is denied."), std::string::npos);
    EXPECT_TRUE(report.user_files.empty());
    EXPECT_TRUE(fake.is_directory(kDir));
}

TEST_F(UninstallRemovalTest, SecondRunFinishesCleanly) {
    fake.program_removable_while_running = true;
    uninstall();
    // The program is put back alone (as a second run's copy would be) and run again.
    fake.add_file(kExe);
    fake.events.clear();
    const UninstallReport second = uninstall();
    EXPECT_TRUE(second.failed.empty());
    EXPECT_TRUE(second.not_ours.empty());
    EXPECT_EQ(paths(second.removed), (std::vector<std::string>{kExe, kDir}));
    EXPECT_FALSE(fake.exists(kDir));

    // With nothing at all left, the run says so.
    UninstallReport nothing;
    EXPECT_EQ(uninstall_summary(nothing, cfg),
              "Nothing of Qor Lumet was left to remove; it is no longer installed.");
}

TEST_F(UninstallRemovalTest, HalfRemovedInstallationIsFinished) {
    fake.program_removable_while_running = true;
    std::string error;
    ASSERT_TRUE(fake.remove_file(kDir + "\\lindrel.dll", error));
    ASSERT_TRUE(fake.remove_file(kPublicLink, error));
    ASSERT_TRUE(fake.delete_registry_key(RegistryRoot::LocalMachine, kKey, error));
    const UninstallReport report = uninstall();
    EXPECT_TRUE(report.failed.empty());
    EXPECT_FALSE(fake.exists(kDir));
    // Only what was still there is named.
    const auto removed = paths(report.removed);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), kPublicLink), 0);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), kDir + "\\analyzer.dll"), 1);
}

TEST_F(UninstallRemovalTest, LinksAreRemovedAsLinksAndFoldersInPlaceOfFilesStay) {
    fake.program_removable_while_running = true;
    std::string error;
    ASSERT_TRUE(fake.remove_file(kDir + "\\lindrel.dll", error));
    fake.add_file("C:\\Windows\\System32\\lindrel.dll", "the system's own");
    fake.planted_links[kDir + "\\lindrel.dll"] = "C:\\Windows\\System32\\lindrel.dll";
    fake.planted_links[kDir + "\\Qor Lumet.png"] = "C:\\Users\\user\\missing.png";
    ASSERT_TRUE(fake.remove_file(kDir + "\\analyzer.dll", error));
    fake.add_dir(kDir + "\\analyzer.dll");
    UninstallRequest request;
    request.program_path = kExe;
    request.payload_files = kPayload;
    request.desktop_entry_icon = true;
    const UninstallReport report = uninstall_installation(request, cfg);
    EXPECT_TRUE(fake.planted_links.empty());
    EXPECT_EQ(fake.file("C:\\Windows\\System32\\lindrel.dll"), "the system's own");
    EXPECT_LT(event_index("remove " + kDir + "\\Qor Lumet.png"), fake.events.size());
    EXPECT_TRUE(fake.is_directory(kDir + "\\analyzer.dll"));
    ASSERT_EQ(paths(report.not_ours), (std::vector<std::string>{kDir + "\\analyzer.dll"}));
    EXPECT_EQ(report.not_ours[0].reason, "a folder stands where a file was installed");
    EXPECT_TRUE(fake.is_directory(kDir));
}

TEST_F(UninstallRemovalTest, PayloadSubFoldersGoWhenEmptyAndStayWithUserFiles) {
    fake.program_removable_while_running = true;
    fake.add_file(kDir + "\\docs\\guide\\a.txt");
    fake.add_file(kDir + "\\docs\\b.txt");
    fake.add_file(kDir + "\\data\\c.txt");
    fake.add_file(kDir + "\\data\\mine.txt");
    UninstallRequest request;
    request.program_path = kExe;
    request.payload_files = {"main.exe", "docs/guide/a.txt", "docs/b.txt", "data/c.txt"};
    request.desktop_entry_icon = false;
    const UninstallReport report = uninstall_installation(request, cfg);
    EXPECT_FALSE(fake.exists(kDir + "\\docs"));
    EXPECT_EQ(fake.file(kDir + "\\data\\mine.txt"), "x");
    // Files that this program build does not ship are not taken for its own.
    EXPECT_EQ(report.user_files,
              (std::vector<std::string>{"analyzer.dll", "data\\", "lindrel.dll"}));
}

TEST_F(UninstallRemovalTest, QuestionNamesTheProductAndTheFolder) {
    EXPECT_EQ(uninstall_question_title(cfg), "Uninstall Qor Lumet");
    const std::string question = uninstall_question(kDir, cfg);
    EXPECT_EQ(question.rfind("Remove Qor Lumet from this computer?\n\n", 0), 0u);
    EXPECT_NE(question.find(kDir), std::string::npos);
}

TEST_F(UninstallRemovalTest, LongListsOfUserFilesAreCut) {
    UninstallReport report;
    report.install_dir = kDir;
    report.removed.push_back({"program file", kExe});
    for (int i = 0; i < 13; ++i) report.user_files.push_back("f" + std::to_string(10 + i));
    const std::string summary = uninstall_summary(report, cfg);
    EXPECT_NE(summary.find("\u2022 f19\n\u2022 and 3 more"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("f20"), std::string::npos);
}

}  // namespace
}  // namespace varnel::testing
