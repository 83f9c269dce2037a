// Uninstallation over the in-memory Windows-style platform: an installation made by the
// installer's own operations, then removed.
#include "installer/sysops/uninstall_removal.h"

#include <algorithm>

#include "fake_fixture.h"
#include "installer/sysops/uninstall_script.h"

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
const std::string kBuilt = "binary";
// The files the build shipped beside the program, with the digest of what it built.
const std::vector<qor::ShippedFile> kPayload = {
    {"analyzer.dll", kBuilt.size(), qor::digest_of(kBuilt)},
    {"lindrel.dll", kBuilt.size(), qor::digest_of(kBuilt)}};

std::vector<qor::ShippedFile> shipped(const std::vector<std::string>& paths) {
    std::vector<qor::ShippedFile> files;
    for (const std::string& path : paths) files.push_back({path, 1, qor::digest_of("x")});
    return files;
}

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
        fake.add_file(kExe, kBuilt);
        for (const qor::ShippedFile& file : kPayload)
            fake.add_file(kDir + "\\" + file.path, kBuilt);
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
    ASSERT_EQ(fake.kills, (std::vector<std::string>{kExe}));
    EXPECT_LT(event_index("kill " + kExe), event_index("remove " + kDir + "\\analyzer.dll"));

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
    fake.undeletable.insert(kPublicLink);
    fake.undeletable_keys.insert({RegistryRoot::LocalMachine, kKey});
    const UninstallReport report = uninstall();
    EXPECT_TRUE(fake.exists(kPublicLink));
    for (const std::string& gone :
         {kDir + "\\analyzer.dll", kDir + "\\lindrel.dll", kScript, kMenuLink, kExe, kDir})
        EXPECT_FALSE(fake.exists(gone)) << gone;
    EXPECT_EQ(paths(report.failed),
              (std::vector<std::string>{kPublicLink, "HKEY_LOCAL_MACHINE\\" + kKey}));
    EXPECT_TRUE(report.user_files.empty());
    EXPECT_TRUE(uninstall_incomplete(report));
    const std::string summary = uninstall_summary(report, cfg);
    EXPECT_EQ(summary.rfind("Qor Lumet could not be removed completely.", 0), 0u) << summary;
    EXPECT_NE(summary.find("Could not be removed:\n\u2022 " + kPublicLink +
                           ": Access is denied.\n\u2022 HKEY_LOCAL_MACHINE\\" + kKey +
                           ": Access is denied."),
              std::string::npos)
        << summary;
}

// A program file that cannot go keeps the folder; it is no user file. The program stays with
// it: the entry and the shortcuts that stay start it, to run the uninstaller again.
TEST_F(UninstallRemovalTest, AProgramFileThatCannotGoKeepsTheFolder) {
    fake.program_removable_while_running = true;
    fake.undeletable.insert(kDir + "\\analyzer.dll");
    const UninstallReport report = uninstall();
    EXPECT_TRUE(fake.exists(kDir + "\\analyzer.dll"));
    EXPECT_FALSE(fake.exists(kDir + "\\lindrel.dll"));
    EXPECT_TRUE(fake.exists(kExe)) << "the program went while the entry still starts it";
    EXPECT_TRUE(fake.restart_removals.empty());
    EXPECT_EQ(paths(report.kept_for_program).front(), kExe);
    EXPECT_EQ(paths(report.failed), (std::vector<std::string>{kDir + "\\analyzer.dll"}));
    EXPECT_TRUE(fake.is_directory(kDir));
    EXPECT_TRUE(report.user_files.empty());
}

TEST_F(UninstallRemovalTest, OwnFileThatCannotBeScheduledIsReported) {
    fake.restart_removal_succeeds = false;
    const UninstallReport report = uninstall();
    ASSERT_EQ(paths(report.failed), (std::vector<std::string>{kExe}));
    EXPECT_NE(report.failed[0].reason.find("Access is denied."), std::string::npos);
    EXPECT_TRUE(report.user_files.empty());
    EXPECT_TRUE(fake.is_directory(kDir));
}

TEST_F(UninstallRemovalTest, AProgramLeftAloneAfterARunIsNoInstallation) {
    fake.program_removable_while_running = true;
    uninstall();
    // The program is put back alone, as a copy of it would stand anywhere.
    fake.add_file(kExe);
    fake.add_file(kDir + "\\analyzer.dll", kBuilt);
    fake.events.clear();
    const UninstallReport second = uninstall();
    EXPECT_TRUE(fake.exists(kExe));
    EXPECT_TRUE(fake.exists(kDir + "\\analyzer.dll"));
    EXPECT_TRUE(fake.kills.size() == 1u) << "only the first run ended copies";
    EXPECT_TRUE(second.removed.empty());
    EXPECT_TRUE(uninstall_incomplete(second));
    EXPECT_EQ(uninstall_summary(second, cfg),
              "The folder C:\\Program Files\\Qor Lumet is not an installation of Qor Lumet: no "
              "uninstall entry names this folder, and it holds no uninstall script of Qor "
              "Lumet.\n\nNothing was removed.");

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
    request.payload_files = shipped({"docs/guide/a.txt", "docs/b.txt", "data/c.txt"});
    request.desktop_entry_icon = false;
    const UninstallReport report = uninstall_installation(request, cfg);
    EXPECT_FALSE(fake.exists(kDir + "\\docs"));
    EXPECT_EQ(fake.file(kDir + "\\data\\mine.txt"), "x");
    // Files that this program build does not ship are not taken for its own.
    EXPECT_EQ(report.user_files,
              (std::vector<std::string>{"analyzer.dll", "data\\", "lindrel.dll"}));
}

// A copy of the program folder elsewhere (Downloads, a build folder): its script names the
// real installation, no entry names it. Nothing there is touched, nothing is ended.
TEST_F(UninstallRemovalTest, ACopyOfTheProgramFolderIsNoInstallation) {
    const std::string copy = "C:\\Users\\user\\Downloads\\Qor Lumet";
    fake.add_file(copy + "\\main.exe", kBuilt);
    fake.add_file(copy + "\\analyzer.dll", kBuilt);
    fake.add_file(copy + "\\Qor Lumet.png", "the user's picture");
    fake.add_file(copy + "\\Uninstall_Qor Lumet.vbs", *fake.file(kScript));
    fake.own_executable = copy + "\\main.exe";
    UninstallRequest request;
    request.program_path = fake.own_executable;
    request.payload_files = kPayload;
    const InstallationCheck check = check_installation(request, cfg);
    EXPECT_EQ(check.kind, InstallationKind::None);
    EXPECT_EQ(not_installation_message(check, cfg),
              "The folder C:\\Users\\user\\Downloads\\Qor Lumet is not an installation of Qor "
              "Lumet: it is a copy: its uninstall script belongs to the installation in "
              "C:\\Program Files\\Qor Lumet.\n\nNothing was removed. No program was closed: "
              "programs running from C:\\Program Files\\Qor Lumet are that installation's. To "
              "remove Qor Lumet, run the uninstaller of the installation in C:\\Program "
              "Files\\Qor Lumet.");
    const UninstallReport report = uninstall_installation(request, cfg);
    EXPECT_TRUE(fake.events.empty()) << fake.events.front();
    EXPECT_TRUE(report.removed.empty());
    EXPECT_TRUE(uninstall_incomplete(report));
}

// How the folder is recognised: by an entry naming it (spelled as Windows would still read
// it), by the installer's own script for this program, or not at all.
TEST_F(UninstallRemovalTest, TheFolderIsRecognisedByItsEntryOrByItsScript) {
    struct Case {
        const char* name;
        std::string location;  // "" : no entry
        std::string script;    // "" : no script
        InstallationKind kind;
    };
    const std::string ours = *fake.file(kScript);
    const Case cases[] = {
        {"entry as written", kDir, "", InstallationKind::Registered},
        {"entry in other case, trailing dot", "c:\\program files\\QOR LUMET\\.", "",
         InstallationKind::Registered},
        {"entry with forward slashes", "C:/Program Files/Qor Lumet/", "",
         InstallationKind::Registered},
        {"entry of another folder, our script", "D:\\Qor Lumet", ours, InstallationKind::Scripted},
        {"no entry, our script", "", ours, InstallationKind::Scripted},
        {"no entry, an edited script", "", ours + "MsgBox 1\r\n", InstallationKind::None},
        {"no entry, a script for another verb", "",
         "Set shell = CreateObject(\"Shell.Application\")\r\nshell.ShellExecute \"" + kExe +
             "\", \"--uninstall\", \"\", \"print\", 1\r\n",
         InstallationKind::None},
        {"no entry, no script", "", "", InstallationKind::None},
    };
    for (const Case& c : cases) {
        fake.registry.clear();
        std::string error;
        fake.remove_file(kScript, error);
        if (!c.location.empty())
            fake.registry[{RegistryRoot::LocalMachine, kKey}]["InstallLocation"] = c.location;
        if (!c.script.empty()) fake.add_file(kScript, c.script);
        UninstallRequest request;
        request.program_path = kExe;
        request.payload_files = kPayload;
        EXPECT_EQ(check_installation(request, cfg).kind, c.kind) << c.name;
    }
}

// The Windows script is UTF-16 with a byte-order mark; the UTF-8 form is the fallback.
TEST(UninstallScriptProgram, ReadsBackWhatTheInstallerWritesAndNothingElse) {
    const std::string exe = "C:\\Кор \"Люмет\"\\main.exe";
    const std::string text = uninstall_script_text(exe, "runas");
    EXPECT_EQ(uninstall_script_program(*to_utf16le_with_bom(text)), exe);
    EXPECT_EQ(uninstall_script_program(text), exe);
    EXPECT_EQ(uninstall_script_program(uninstall_script_text(exe, "open")), exe);
    EXPECT_EQ(uninstall_script_program(text.substr(0, text.size() - 2)), std::nullopt);
    EXPECT_EQ(uninstall_script_program(to_utf16le_with_bom(text)->substr(0, 41)), std::nullopt);
    EXPECT_EQ(uninstall_script_program(""), std::nullopt);
}

TEST_F(UninstallRemovalTest, APayloadFileWithOtherContentIsKeptAndListed) {
    fake.program_removable_while_running = true;
    fake.add_file(kDir + "\\analyzer.dll", "the user's own build");
    const UninstallReport report = uninstall();
    EXPECT_EQ(fake.file(kDir + "\\analyzer.dll"), "the user's own build");
    EXPECT_FALSE(fake.exists(kDir + "\\lindrel.dll"));
    ASSERT_EQ(paths(report.changed), (std::vector<std::string>{kDir + "\\analyzer.dll"}));
    // The file is the user's now: the registration of the removed program goes.
    EXPECT_FALSE(fake.registry.count({RegistryRoot::LocalMachine, kKey}));
    EXPECT_FALSE(fake.exists(kPublicLink));
    EXPECT_EQ(report.user_files, (std::vector<std::string>{"analyzer.dll"}));
    const std::string summary = uninstall_summary(report, cfg);
    EXPECT_NE(summary.find("Kept, changed since installation (not the installed content):\n"
                           "\u2022 C:\\Program Files\\Qor Lumet\\analyzer.dll"),
              std::string::npos)
        << summary;
}

// A file of another size than the recorded one is judged by its size alone: never read (here
// it could not even be read), and kept as changed.
TEST_F(UninstallRemovalTest, APayloadFileOfAnotherSizeIsKeptUnread) {
    fake.program_removable_while_running = true;
    fake.add_file(kDir + "\\analyzer.dll", std::string(kBuilt.size() + 1, 'x'));
    fake.unreadable.insert(kDir + "\\analyzer.dll");
    const UninstallReport report = uninstall();
    EXPECT_TRUE(fake.exists(kDir + "\\analyzer.dll"));
    EXPECT_EQ(paths(report.changed), (std::vector<std::string>{kDir + "\\analyzer.dll"}));
    EXPECT_TRUE(report.failed.empty()) << uninstall_summary(report, cfg);
}

// The script and the icon beside the program go only while they hold exactly what the
// installer writes there; anything else at their names is the user's, kept and listed.
TEST_F(UninstallRemovalTest, ScriptAndIconGoOnlyWithTheInstallersContent) {
    const std::string icon = kDir + "\\Qor Lumet.png";
    const std::string icon_bytes = "\x89PNG the installer's icon";
    const std::string script = *fake.file(kScript);
    const struct {
        std::string name;
        std::string script;
        std::string icon;
        bool script_kept;
        bool icon_kept;
    } cases[] = {
        {"both the installer's", script, icon_bytes, false, false},
        {"a user's picture", script, "my holiday picture", false, true},
        {"the icon with a byte more", script, icon_bytes + "!", false, true},
        {"a script of another program",
         *to_utf16le_with_bom(uninstall_script_text("D:\\Other\\main.exe", "runas")), icon_bytes,
         true, false},
        {"an edited script", script + "MsgBox 1\r\n", icon_bytes, true, false},
    };
    for (const auto& c : cases) {
        SetUp();
        fake.program_removable_while_running = true;
        fake.add_file(kScript, c.script);
        fake.add_file(icon, c.icon);
        UninstallRequest request;
        request.program_path = kExe;
        request.payload_files = kPayload;
        request.desktop_entry_icon = true;
        request.desktop_entry_icon_bytes = icon_bytes;
        const UninstallReport report = uninstall_installation(request, cfg);
        EXPECT_EQ(fake.file(kScript) == c.script, c.script_kept) << c.name;
        EXPECT_EQ(fake.file(icon) == c.icon, c.icon_kept) << c.name;
        std::vector<std::string> changed;
        if (c.script_kept) changed.push_back(kScript);
        if (c.icon_kept) changed.push_back(icon);
        EXPECT_EQ(paths(report.changed), changed) << c.name;
        EXPECT_EQ(fake.exists(kDir), c.script_kept || c.icon_kept) << c.name;
    }
}

// The folder swapped for a link while the question was open: nothing is ended or removed
// anywhere, and the box says why.
TEST_F(UninstallRemovalTest, AFolderReplacedAfterTheCheckStopsEverything) {
    UninstallRequest request;
    request.program_path = kExe;
    request.payload_files = kPayload;
    InstallationCheck check = check_installation(request, cfg);
    ASSERT_EQ(check.kind, InstallationKind::Registered);
    fake.before_folder_check = [&] { fake.planted_links[kDir] = "D:\\Other"; };
    const UninstallReport report = uninstall_installation(std::move(check), request, cfg);
    EXPECT_TRUE(report.folder_replaced);
    EXPECT_TRUE(fake.kills.empty());
    EXPECT_TRUE(fake.events.empty()) << fake.events.front();
    EXPECT_TRUE(uninstall_incomplete(report));
    EXPECT_EQ(uninstall_summary_title(report, cfg), "Uninstall Qor Lumet: stopped");
    EXPECT_EQ(uninstall_summary(report, cfg),
              "The folder C:\\Program Files\\Qor Lumet was replaced while the question was "
              "open: what stands at that path now is not the folder that was checked.\n\n"
              "Nothing was removed and no program was closed. Run the uninstaller again from "
              "the installation folder.");
}

// A hard-linked snapshot of the installation (cp -al) holds the very same program file as
// the installation; its script names the installation's folder, which still exists.
TEST_F(UninstallRemovalTest, AHardLinkedSnapshotIsACopy) {
    const std::string snapshot = "D:\\Snapshots\\Qor Lumet";
    fake.add_file(snapshot + "\\main.exe", kBuilt);
    fake.add_file(snapshot + "\\Uninstall_Qor Lumet.vbs", *fake.file(kScript));
    fake.same_files.insert({snapshot + "\\main.exe", kExe});
    fake.own_executable = snapshot + "\\main.exe";
    UninstallRequest request;
    request.program_path = fake.own_executable;
    request.payload_files = kPayload;
    const InstallationCheck check = check_installation(request, cfg);
    EXPECT_EQ(check.kind, InstallationKind::None);
    EXPECT_EQ(check.copy_of, kDir);
    uninstall_installation(request, cfg);
    EXPECT_TRUE(fake.events.empty()) << fake.events.front();
}

// A file put at the program's name after the program started is not the program.
TEST_F(UninstallRemovalTest, AProgramFileThatIsNotTheRunningImageIsKept) {
    fake.program_removable_while_running = true;
    fake.running_image = "C:\\Users\\user\\AppData\\Local\\Temp\\old main.exe";
    fake.add_file(kExe, "a file of the user's");
    const UninstallReport report = uninstall();
    EXPECT_EQ(fake.file(kExe), "a file of the user's");
    EXPECT_EQ(paths(report.changed), (std::vector<std::string>{kExe}));
    EXPECT_TRUE(fake.kills.empty()) << "whatever runs from that file is not ours";
    EXPECT_TRUE(fake.restart_removals.empty());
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

TEST_F(UninstallRemovalTest, LinksInPlaceOfWalkedFoldersAreNeverFollowed) {
    // The Start-menu folder and the public desktop are links to folders elsewhere that hold a
    // file of the shortcut's name; the installation folder itself stays a folder.
    std::string error;
    fake.add_file("D:\\elsewhere\\menu\\Qor Lumet.lnk", "shell link to " + kExe);
    fake.add_file("D:\\elsewhere\\desk\\Qor Lumet.lnk", "shell link to " + kExe);
    ASSERT_TRUE(fake.remove_file(kMenuLink, error));
    ASSERT_TRUE(fake.remove_empty_directory(kMenu, error));
    fake.planted_links[kMenu] = "D:\\elsewhere\\menu";
    ASSERT_TRUE(fake.remove_file(kPublicLink, error));
    ASSERT_TRUE(fake.remove_empty_directory("C:\\Users\\Public\\Desktop", error));
    fake.planted_links["C:\\Users\\Public\\Desktop"] = "D:\\elsewhere\\desk";
    const UninstallReport report = uninstall();
    EXPECT_TRUE(fake.exists("D:\\elsewhere\\menu\\Qor Lumet.lnk"));
    EXPECT_TRUE(fake.exists("D:\\elsewhere\\desk\\Qor Lumet.lnk"));
    EXPECT_EQ(paths(report.not_ours),
              (std::vector<std::string>{"C:\\Users\\Public\\Desktop", kMenu}));
    EXPECT_EQ(report.not_ours[0].reason, "a link stands in place of the folder; not followed");
}

// A link in place of the installation folder is refused before anything happens. (A folder
// swapped for a link after it was opened is shown on the real file system.)
TEST(UninstallRemovalLinkedFolder, ALinkInPlaceOfTheInstallationFolderIsRefused) {
    FakePlatform fake;
    ScopedPlatform scoped{fake};
    const Config cfg = windows_config();
    fake.add_file("D:\\victim\\analyzer.dll", kBuilt);
    fake.add_dir("C:\\Program Files");
    fake.planted_links[kDir] = "D:\\victim";
    fake.registry[{RegistryRoot::LocalMachine, kKey}]["InstallLocation"] = kDir;
    UninstallRequest request;
    request.program_path = kExe;
    request.payload_files = kPayload;
    const UninstallReport report = uninstall_installation(request, cfg);
    EXPECT_TRUE(fake.exists("D:\\victim\\analyzer.dll"));
    EXPECT_TRUE(fake.events.empty());
    EXPECT_EQ(report.not_installation,
              "the folder cannot be opened: a link stands in place of the folder");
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

// What the box says of the old place follows what was removed there.
TEST_F(UninstallRemovalTest, TheOldPlaceSentenceCountsWhatWasRemoved) {
    const struct {
        int entries;
        int shortcuts;
        std::string sentence;
    } cases[] = {
        {1, 0,
         "Its entry in the list of installed programs, made for that place, was removed "
         "too."},
        {0, 1, "Its shortcut, made for that place, was removed too."},
        {0, 2, "Its 2 shortcuts, made for that place, were removed too."},
        {1, 2,
         "Its entry in the list of installed programs and its 2 shortcuts, made for that "
         "place, were removed too."},
        {0, 0, "No shortcut or entry of that place was found."},
    };
    for (const auto& c : cases) {
        UninstallReport report;
        report.install_dir = kDir;
        report.moved_from = "D:\\Old";
        report.old_place_entries_removed = c.entries;
        report.old_place_shortcuts_removed = c.shortcuts;
        EXPECT_NE(uninstall_summary(report, cfg)
                      .find("from D:\\Old, where nothing is left now. " + c.sentence),
                  std::string::npos)
            << c.entries << " " << c.shortcuts << ": " << uninstall_summary(report, cfg);
    }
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

TEST_F(UninstallRemovalTest, CountsAreSpelledAsPlurals) {
    UninstallReport report;
    report.removed = {{"uninstall entry", "a"},  {"uninstall entry", "b"},
                      {"desktop shortcut", "c"}, {"desktop shortcut", "d"},
                      {"uninstall script", "e"}, {"uninstall script", "f"}};
    EXPECT_EQ(uninstall_summary(report, cfg),
              "Qor Lumet has been removed from this computer.\n\nRemoved:\n"
              "\u2022 uninstall entries (2)\n\u2022 desktop shortcuts (2)\n"
              "\u2022 uninstall scripts (2)");
}

// Without rights to change the folder the uninstaller hands over to an elevated copy, or,
// with no way to ask, says so; an elevated copy goes on.
TEST_F(UninstallRemovalTest, AFolderWithoutRightsAsksForThemFirst) {
    UninstallRequest request;
    request.program_path = kExe;
    request.payload_files = kPayload;
    EXPECT_EQ(uninstaller_first_step(check_installation(request, cfg), false),
              UninstallerStep::AskTheQuestion);
    fake.unwritable_folders.insert(kDir);
    const InstallationCheck check = check_installation(request, cfg);
    EXPECT_EQ(uninstaller_first_step(check, false), UninstallerStep::AskForRights);
    EXPECT_EQ(uninstaller_first_step(check, true), UninstallerStep::AskTheQuestion);
    fake.admin = true;
    EXPECT_EQ(uninstaller_first_step(check, false), UninstallerStep::AskTheQuestion);
    fake.admin = false;
    fake.elevation_tool = false;
    EXPECT_EQ(uninstaller_first_step(check, false), UninstallerStep::NoWayToAskForRights);
    EXPECT_EQ(rights_needed_message(kDir, true, cfg)
                  .rfind("Removing Qor Lumet from C:\\Program Files\\Qor Lumet needs administrator "
                         "rights, and this system has no way to ask for them",
                         0),
              0u);
    fake.unwritable_folders.clear();
    fake.registry.clear();
    std::string error;
    fake.remove_file(kScript, error);
    EXPECT_EQ(uninstaller_first_step(check_installation(request, cfg), false),
              UninstallerStep::NotAnInstallation);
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
