// Recognising an installation over the in-memory Windows-style platform: by its entry or its
// script, never a copy or a linked folder; and what the uninstaller does first.
#include "uninstall_fixture.h"

namespace varnel::testing {
namespace {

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

}  // namespace
}  // namespace varnel::testing
