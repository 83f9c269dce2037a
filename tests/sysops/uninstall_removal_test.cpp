// Removing an installation over the in-memory Windows-style platform: the program files,
// the script, the icon and the folder, each only while it is this installation's.
#include "uninstall_fixture.h"

namespace varnel::testing {
namespace {

// With the platform left as the fixture sets it up, the running program cannot delete its own
// file, so this traces the full path in which main.exe and then the emptied folder are handed to
// the restart schedule instead of being removed.
TEST_F(UninstallRemovalTest, RemovesEverythingAndSchedulesItsOwnFileAndThenTheFolder) {
    const UninstallReport report = uninstall();

    // Every installed piece that can go at once must be gone: both payload libraries, the
    // uninstall script, the public desktop shortcut, the Start-menu shortcut and the Start-menu
    // folder holding it.
    for (const std::string& gone :
         {kDir + "\\analyzer.dll", kDir + "\\lindrel.dll", kScript, kPublicLink, kMenuLink, kMenu})
        EXPECT_FALSE(fake.exists(gone)) << gone;
    // The uninstall entry is a key under LocalMachine in the fake registry map; count of zero
    // means the key itself was deleted, not just its values.
    EXPECT_FALSE(fake.registry.count({RegistryRoot::LocalMachine, kKey}));
    // The running program cannot delete itself: its file, then the emptied folder, go at the
    // next restart, in that order.
    EXPECT_EQ(fake.restart_removals, (std::vector<std::string>{kExe, kDir}));
    // The report lists the same scheduled paths as the platform received, in the same order, so
    // the summary can name them as they will actually go.
    EXPECT_EQ(paths(report.at_restart), (std::vector<std::string>{kExe, kDir}));
    // The three empty lists together mark the clean case: nothing refused, nothing found that the
    // installer did not put there, nothing of the user's left behind.
    EXPECT_TRUE(report.failed.empty());
    EXPECT_TRUE(report.not_ours.empty());
    EXPECT_TRUE(report.user_files.empty());
    // Other copies are ended before anything is removed.
    ASSERT_EQ(fake.kills, (std::vector<std::string>{kExe}));
    // event_index gives a position in the platform's event log, so this proves the kill came
    // before the first file removal and not merely that both happened.
    EXPECT_LT(event_index("kill " + kExe), event_index("remove " + kDir + "\\analyzer.dll"));

    // The summary counts program files as 2 because only the two libraries were removed now;
    // main.exe is the third payload file but appears under the restart list instead.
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
    // Pieces scheduled for restart do not make the uninstall incomplete; only failures and
    // refusals would.
    EXPECT_FALSE(uninstall_incomplete(report));
}

// Here the platform lets the running program delete its own file, so nothing is scheduled and the
// folder is removed in the same run.
TEST_F(UninstallRemovalTest, WhereTheProgramMayDeleteItselfTheFolderGoesAtOnce) {
    fake.program_removable_while_running = true;
    const UninstallReport report = uninstall();
    EXPECT_FALSE(fake.exists(kExe));
    EXPECT_FALSE(fake.exists(kDir));
    EXPECT_TRUE(fake.restart_removals.empty());
    // ASSERT rather than EXPECT, so back() is never called on an empty list.
    ASSERT_FALSE(report.removed.empty());
    EXPECT_EQ(report.removed.back().what, "installation folder");
    // The folder goes after its last file.
    EXPECT_LT(event_index("remove " + kExe), event_index("rmdir " + kDir));
}

// notes.txt is not a payload file, so the folder will not be empty at restart; only main.exe is
// scheduled, and the folder is not.
TEST_F(UninstallRemovalTest, ScheduledProgramWithUserFilesDoesNotScheduleTheFolder) {
    fake.add_file(kDir + "\\notes.txt");
    uninstall();
    EXPECT_EQ(fake.restart_removals, (std::vector<std::string>{kExe}));
}

// A shortcut and the uninstall entry both refuse deletion; every other piece must still be
// removed, so failures are collected rather than ending the run.
TEST_F(UninstallRemovalTest, OneFailureNeverStopsTheRest) {
    fake.program_removable_while_running = true;
    fake.undeletable.insert(kPublicLink);
    fake.undeletable_keys.insert({RegistryRoot::LocalMachine, kKey});
    const UninstallReport report = uninstall();
    EXPECT_TRUE(fake.exists(kPublicLink));
    for (const std::string& gone :
         {kDir + "\\analyzer.dll", kDir + "\\lindrel.dll", kScript, kMenuLink, kExe, kDir})
        EXPECT_FALSE(fake.exists(gone)) << gone;
    // The failed list keeps the order of attempts: the shortcut before the registry key, which is
    // reported by its full root-qualified name.
    EXPECT_EQ(paths(report.failed),
              (std::vector<std::string>{kPublicLink, "HKEY_LOCAL_MACHINE\\" + kKey}));
    EXPECT_TRUE(report.user_files.empty());
    EXPECT_TRUE(uninstall_incomplete(report));
    const std::string summary = uninstall_summary(report, cfg);
    // rfind with a start of 0 can only match at position 0, so this is a prefix check on the
    // summary's first sentence.
    EXPECT_EQ(summary.rfind("Qor Lumet could not be removed completely.", 0), 0u) << summary;
    // Each failure is listed with its path and the platform's reason text, here Access is denied
    // for both.
    EXPECT_NE(summary.find("Could not be removed:\n\u2022 " + kPublicLink +
                           ": Access is denied.\n\u2022 HKEY_LOCAL_MACHINE\\" + kKey +
                           ": Access is denied."),
              std::string::npos)
        << summary;
}

// A program file that cannot go keeps the folder; it is no user file. The program stays with
// it: the entry and the shortcuts that stay start it, to run the uninstaller again.
TEST_F(UninstallRemovalTest, AProgramFileThatCannotGoKeepsTheFolder) {
    // One library refuses deletion, so the folder cannot be emptied; main.exe is then kept too, so
    // the entry and shortcuts left behind still start a program that can run the uninstaller
    // again.
    fake.program_removable_while_running = true;
    fake.undeletable.insert(kDir + "\\analyzer.dll");
    const UninstallReport report = uninstall();
    EXPECT_TRUE(fake.exists(kDir + "\\analyzer.dll"));
    EXPECT_FALSE(fake.exists(kDir + "\\lindrel.dll"));
    EXPECT_TRUE(fake.exists(kExe)) << "the program went while the entry still starts it";
    EXPECT_TRUE(fake.restart_removals.empty());
    // kept_for_program lists main.exe first; it is not counted as failed or as a user file.
    EXPECT_EQ(paths(report.kept_for_program).front(), kExe);
    EXPECT_EQ(paths(report.failed), (std::vector<std::string>{kDir + "\\analyzer.dll"}));
    EXPECT_TRUE(fake.is_directory(kDir));
    EXPECT_TRUE(report.user_files.empty());
}

// When the platform refuses to schedule the program's own file, that file is reported as failed
// with the platform's reason, and the folder is not scheduled either, so it stays.
TEST_F(UninstallRemovalTest, OwnFileThatCannotBeScheduledIsReported) {
    fake.restart_removal_succeeds = false;
    const UninstallReport report = uninstall();
    ASSERT_EQ(paths(report.failed), (std::vector<std::string>{kExe}));
    EXPECT_NE(report.failed[0].reason.find("Access is denied."), std::string::npos);
    EXPECT_TRUE(report.user_files.empty());
    EXPECT_TRUE(fake.is_directory(kDir));
}

// Part of the installation is removed beforehand: one library, the desktop shortcut and the
// uninstall entry. With the entry gone, the folder is recognised by its script alone.
TEST_F(UninstallRemovalTest, HalfRemovedInstallationIsFinished) {
    fake.program_removable_while_running = true;
    std::string error;
    ASSERT_TRUE(fake.remove_file(kDir + "\\lindrel.dll", error));
    ASSERT_TRUE(fake.remove_file(kPublicLink, error));
    ASSERT_TRUE(fake.delete_registry_key(RegistryRoot::LocalMachine, kKey, error));
    const UninstallReport report = uninstall();
    // Pieces already missing are not failures; the run finishes the rest and removes the folder.
    EXPECT_TRUE(report.failed.empty());
    EXPECT_FALSE(fake.exists(kDir));
    // Only what was still there is named.
    const auto removed = paths(report.removed);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), kPublicLink), 0);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), kDir + "\\analyzer.dll"), 1);
}

// The scene puts three things at payload names: a link to a system library, a link to a picture
// that does not exist, and a folder where analyzer.dll should be.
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
    // Both links are removed as links; the system library they pointed at keeps its content.
    EXPECT_TRUE(fake.planted_links.empty());
    EXPECT_EQ(fake.file("C:\\Windows\\System32\\lindrel.dll"), "the system's own");
    // Bounding the index by the log's size shows a removal of the icon's link was logged, even
    // though its target does not exist.
    EXPECT_LT(event_index("remove " + kDir + "\\Qor Lumet.png"), fake.events.size());
    EXPECT_TRUE(fake.is_directory(kDir + "\\analyzer.dll"));
    // A folder at a file's name is never removed; it is reported with its reason, and because it
    // stays, the installation folder stays too.
    ASSERT_EQ(paths(report.not_ours), (std::vector<std::string>{kDir + "\\analyzer.dll"}));
    EXPECT_EQ(report.not_ours[0].reason, "a folder stands where a file was installed");
    EXPECT_TRUE(fake.is_directory(kDir));
}

// Three shipped files sit in nested subfolders, with one user file beside them in data.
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
    // docs held only shipped files, so docs\guide and then docs are removed once emptied.
    EXPECT_FALSE(fake.exists(kDir + "\\docs"));
    EXPECT_EQ(fake.file(kDir + "\\data\\mine.txt"), "x");
    // Files that this program build does not ship are not taken for its own.
    EXPECT_EQ(report.user_files,
              (std::vector<std::string>{"analyzer.dll", "data\\", "lindrel.dll"}));
}

// analyzer.dll holds other bytes than the built file, so it is kept and listed as changed, while
// its neighbour and the registration still go.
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
    // One byte longer than the built file and unreadable: the size mismatch alone marks it
    // changed, so no read is attempted and no failure is reported.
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
    // Each case gives the script and icon contents to plant and whether each should survive; what
    // the installer writes for the icon is passed in the request.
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
        // SetUp runs again on each case so no case sees another's removals; the plants below then
        // replace the script and icon.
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
        // fake.file returns empty for a missing file, so equality holds only when the file is
        // still there with the planted bytes.
        EXPECT_EQ(fake.file(kScript) == c.script, c.script_kept) << c.name;
        EXPECT_EQ(fake.file(icon) == c.icon, c.icon_kept) << c.name;
        std::vector<std::string> changed;
        if (c.script_kept) changed.push_back(kScript);
        if (c.icon_kept) changed.push_back(icon);
        EXPECT_EQ(paths(report.changed), changed) << c.name;
        // The folder survives exactly when at least one of the two was kept.
        EXPECT_EQ(fake.exists(kDir), c.script_kept || c.icon_kept) << c.name;
    }
}

// The folder swapped for a link while the question was open: nothing is ended or removed
// anywhere, and the box says why.
TEST_F(UninstallRemovalTest, AFolderReplacedAfterTheCheckStopsEverything) {
    UninstallRequest request;
    request.program_path = kExe;
    request.payload_files = kPayload;
    // The check is made first and then passed into the removal, as when the question is shown
    // between them.
    InstallationCheck check = check_installation(request, cfg);
    ASSERT_EQ(check.kind, InstallationKind::Registered);
    // The hook runs just before the removal re-checks the folder, swapping the folder for a link
    // as if during the open question.
    fake.before_folder_check = [&] { fake.planted_links[kDir] = "D:\\Other"; };
    const UninstallReport report = uninstall_installation(std::move(check), request, cfg);
    EXPECT_TRUE(report.folder_replaced);
    // The swap is caught before any kill or removal; the event log stays empty.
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

// A file put at the program's name after the program started is not the program.
TEST_F(UninstallRemovalTest, AProgramFileThatIsNotTheRunningImageIsKept) {
    // The running image is elsewhere, and a user's file sits at main.exe's path.
    fake.program_removable_while_running = true;
    fake.running_image = "C:\\Users\\user\\AppData\\Local\\Temp\\old main.exe";
    fake.add_file(kExe, "a file of the user's");
    const UninstallReport report = uninstall();
    EXPECT_EQ(fake.file(kExe), "a file of the user's");
    EXPECT_EQ(paths(report.changed), (std::vector<std::string>{kExe}));
    // Since main.exe is not the running image, it is kept as changed, nothing running from it is
    // ended, and nothing is scheduled.
    EXPECT_TRUE(fake.kills.empty()) << "whatever runs from that file is not ours";
    EXPECT_TRUE(fake.restart_removals.empty());
}

TEST_F(UninstallRemovalTest, LinksInPlaceOfWalkedFoldersAreNeverFollowed) {
    // The Start-menu folder and the public desktop are links to folders elsewhere that hold a
    // file of the shortcut's name; the installation folder itself stays a folder.
    std::string error;
    // Each target folder holds a file with the shortcut's name, so following either link would
    // delete a file outside the walked folders.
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
    // Both links are refused, the public desktop before the Start-menu folder, and their target
    // files stay.
    EXPECT_EQ(paths(report.not_ours),
              (std::vector<std::string>{"C:\\Users\\Public\\Desktop", kMenu}));
    EXPECT_EQ(report.not_ours[0].reason, "a link stands in place of the folder; not followed");
}

}  // namespace
}  // namespace varnel::testing
