/*
 * Tests register_uninstaller over the fake platform: it writes a script into the installation
 * folder that starts the program with --uninstall through ShellExecute, then creates the uninstall
 * key and writes nine values in a fixed order. The script is UTF-16LE with a BOM, or plain UTF-8
 * when that write fails or the text cannot be converted. The verb and the registry root follow
 * cfg.require_admin. A failing script write, key creation or value write ends its own step without
 * an error, and the script path is still returned.
 */
#include "fake_fixture.h"
#include "installer/sysops/uninstall_script.h"

namespace varnel::testing {
namespace {

const std::string kDir = "C:\\Program Files\\Qor Lumet";
const std::string kExe = "C:\\Program Files\\Qor Lumet\\main.exe";
const std::string kScript = "C:\\Program Files\\Qor Lumet\\Uninstall_Qor Lumet.vbs";
const std::string kKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Qor Lumet";
// The UninstallString and QuietUninstallString: the script host under SystemRoot, quoted, then the
// script path, quoted.
const std::string kCommand =
    "\"C:\\Windows\\System32\\wscript.exe\" \"C:\\Program Files\\Qor Lumet\\Uninstall_Qor "
    "Lumet.vbs\"";

// UTF-16LE of ASCII text: each byte followed by a zero byte.
std::string ascii_utf16le(const std::string& ascii) {
    // Builds expected script bytes; it holds only for 7-bit text, e.g. "Set" gives S 0 e 0 t 0.
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The nine values in write order; only NoModify and NoRepair carry true with the number 1, the
// rest are text. Other tests index this order: 3 is InstallLocation, 4 DisplayIcon, 5
// UninstallString.
std::vector<RegistryWrite> expected_values(RegistryRoot root, const std::string& dir,
                                           const std::string& exe, const std::string& command) {
    return {
        {root, kKey, "DisplayName", false, "Qor Lumet", 0},
        {root, kKey, "DisplayVersion", false, "1.0.0", 0},
        {root, kKey, "Publisher", false, "Norvane", 0},
        {root, kKey, "InstallLocation", false, dir, 0},
        {root, kKey, "DisplayIcon", false, exe, 0},
        {root, kKey, "UninstallString", false, command, 0},
        {root, kKey, "QuietUninstallString", false, command, 0},
        {root, kKey, "NoModify", true, "", 1},
        {root, kKey, "NoRepair", true, "", 1},
    };
}

class UninstallTest : public FakeSysopsTest {
  protected:
    // SystemRoot is set so the host path matches kCommand, and the folder must exist before the
    // script can be written into it.
    void SetUp() override {
        fake.env["SystemRoot"] = "C:\\Windows";
        fake.add_dir(kDir);
    }
};

// The script calls ShellExecute with the program, "--uninstall", an empty folder, the verb "runas"
// under the fixture's cfg, and window mode 1.
TEST_F(UninstallTest, ScriptBytesAreUtf16WithBomAndTwoCrLfLines) {
    EXPECT_EQ(register_uninstaller(kDir, kExe, cfg), kScript);
    const auto bytes = fake.file(kScript);
    ASSERT_TRUE(bytes);
    const std::string expected =
        "\xFF\xFE" + ascii_utf16le(
                         "Set shell = CreateObject(\"Shell.Application\")\r\n"
                         "shell.ShellExecute \"C:\\Program Files\\Qor Lumet\\main.exe\", "
                         "\"--uninstall\", \"\", \"runas\", 1\r\n");
    EXPECT_EQ(*bytes, expected);
    // Exactly two line ends, each the four bytes 0D 00 0A 00, each ending a line.
    const std::string crlf("\r\0\n\0", 4);
    // Each search restarts four bytes past the last match, so one line end is never counted twice.
    std::size_t count = 0;
    for (std::size_t pos = bytes->find(crlf); pos != std::string::npos;
         pos = bytes->find(crlf, pos + 4))
        ++count;
    EXPECT_EQ(count, 2u);
    // The last four bytes are a line end, so nothing trails the second line.
    EXPECT_EQ(bytes->substr(bytes->size() - 4), crlf);
}

TEST_F(UninstallTest, EntryGoesUnderTheMachineRootWithNineValuesInOrder) {
    register_uninstaller(kDir, kExe, cfg);
    // The fixture's cfg requires admin rights, which puts the one created key under LocalMachine.
    ASSERT_EQ(fake.keys_created.size(), 1u);
    EXPECT_EQ(fake.keys_created[0].first, RegistryRoot::LocalMachine);
    EXPECT_EQ(fake.keys_created[0].second, kKey);
    EXPECT_EQ(fake.registry_writes,
              expected_values(RegistryRoot::LocalMachine, kDir, kExe, kCommand));
}

// Both the old .vbs and a stale .bat go first; the new script is then put in place by a replace,
// and only after that is the key touched.
TEST_F(UninstallTest, OldScriptsAreRemovedBeforeTheNewOneIsWritten) {
    fake.add_file(kScript, "old");
    fake.add_file(kDir + "\\Uninstall_Qor Lumet.bat", "@echo old");
    register_uninstaller(kDir, kExe, cfg);
    EXPECT_FALSE(fake.exists(kDir + "\\Uninstall_Qor Lumet.bat"));
    EXPECT_EQ(fake.file(kScript)->substr(0, 2), "\xFF\xFE");
    const std::vector<std::string> first_events(fake.events.begin(), fake.events.begin() + 4);
    EXPECT_EQ(first_events,
              std::vector<std::string>({"remove " + kScript,
                                        "remove " + kDir + "\\Uninstall_Qor Lumet.bat",
                                        "replace " + kScript, "key " + kKey}));
}

// The installation folder may be writable by others: a link planted at the script's name is
// taken away as a link, and both encodings are written as a new file renamed over the name,
// never through whatever stands there.
TEST_F(UninstallTest, PlantedLinkAtTheScriptIsReplacedAndItsTargetUntouched) {
    const std::string outside = "C:\\Windows\\System32\\drivers\\etc\\hosts";
    // Two rounds on a fresh platform: no failing write keeps the UTF-16 path (FF FE then 'S'),
    // while one failing write forces the UTF-8 fallback that starts with "Set". Either way the
    // outside file is unchanged, no link is left at the script, and no event starts with "write".
    for (const int failing_writes : {0, 1}) {
        SCOPED_TRACE(failing_writes == 0 ? "UTF-16" : "UTF-8 fallback");
        FakePlatform local;
        set_platform(&local);
        local.add_dir(kDir);
        local.add_file(outside, "127.0.0.1 localhost");
        local.planted_links[kScript] = outside;
        local.failing_writes = failing_writes;
        register_uninstaller(kDir, kExe, cfg);
        EXPECT_EQ(*local.file(outside), "127.0.0.1 localhost");
        EXPECT_FALSE(local.is_link(kScript));
        ASSERT_TRUE(local.file(kScript));
        EXPECT_EQ(local.file(kScript)->substr(0, 3), failing_writes == 0 ? "\xFF\xFE\x53" : "Set");
        for (const std::string& event : local.events)
            EXPECT_NE(event.rfind("write", 0), 0u) << "written in place: " << event;
        // The fixture's platform is restored before local is destroyed at the end of the round.
        set_platform(&fake);
    }
}

// Without required rights the same nine values go under CurrentUser, and the script's verb is
// "open".
TEST_F(UninstallTest, WithoutRequiredRightsUserRootAndVerbOpen) {
    cfg.require_admin = false;
    register_uninstaller(kDir, kExe, cfg);
    EXPECT_EQ(fake.keys_created.at(0).first, RegistryRoot::CurrentUser);
    EXPECT_EQ(fake.registry_writes,
              expected_values(RegistryRoot::CurrentUser, kDir, kExe, kCommand));
    EXPECT_NE(fake.file(kScript)->find(ascii_utf16le("\"open\", 1\r\n")), std::string::npos);
}

TEST_F(UninstallTest, QuoteInTheProgramPathIsDoubledInTheScript) {
    // A quote inside a VBScript string literal is written twice, while DisplayIcon, value 4, keeps
    // the path unchanged.
    const std::string exe = "C:\\Odd \"Name\"\\main.exe";
    register_uninstaller(kDir, exe, cfg);
    EXPECT_NE(
        fake.file(kScript)->find(ascii_utf16le("ShellExecute \"C:\\Odd \"\"Name\"\"\\main.exe\",")),
        std::string::npos);
    EXPECT_EQ(fake.registry_writes.at(4).text, exe);  // DisplayIcon keeps it as it is
}

TEST_F(UninstallTest, ScriptHostFollowsSystemRoot) {
    // An unset variable falls back to C:\Windows, a root with a trailing backslash gets no second
    // one, and an empty root yields a relative path.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "C:\\Windows\\System32\\wscript.exe"},
        {"D:\\WINNT", "D:\\WINNT\\System32\\wscript.exe"},
        {"E:\\Win\\", "E:\\Win\\System32\\wscript.exe"},
        // Only an unset variable falls back; an empty one is used as it is.
        {"", "System32\\wscript.exe"},
    };
    for (const auto& [root, host] : cases) {
        // Cleared each round so that at(5) is this run's UninstallString.
        fake.registry_writes.clear();
        if (root)
            fake.env["SystemRoot"] = *root;
        else
            fake.env.erase("SystemRoot");
        register_uninstaller(kDir, kExe, cfg);
        EXPECT_EQ(fake.registry_writes.at(5).text, "\"" + host + "\" \"" + kScript + "\"");
    }
}

TEST_F(UninstallTest, CyrillicFolderIsEncodedAsUtf16) {
    // The UTF-8 folder name becomes UTF-16 code units in the script, while InstallLocation, value
    // 3, keeps the UTF-8 text.
    const std::string dir = "C:\\Программы\\Qor Lumet";
    fake.add_dir(dir);
    register_uninstaller(dir, dir + "\\main.exe", cfg);
    const auto bytes = fake.file(dir + "\\Uninstall_Qor Lumet.vbs");
    ASSERT_TRUE(bytes);
    // П is U+041F, ы is U+044B.
    EXPECT_NE(bytes->find(std::string("\x1F\x04", 2)), std::string::npos);
    EXPECT_NE(bytes->find(std::string("\x4B\x04", 2)), std::string::npos);
    EXPECT_EQ(fake.registry_writes.at(3).text, dir);
}

TEST_F(UninstallTest, FailedUtf16WriteFallsBackToUtf8WithoutBom) {
    // The first write fails, so the script holds exactly the text of uninstall_script_text without
    // a BOM.
    fake.failing_writes = 1;
    register_uninstaller(kDir, kExe, cfg);
    EXPECT_EQ(*fake.file(kScript), uninstall_script_text(kExe, "runas"));
    EXPECT_EQ(fake.file(kScript)->substr(0, 3), "Set");

    // Text that cannot be encoded as UTF-16 takes the same way.
    const std::string bad_exe = "C:\\bad\xFF\\main.exe";
    // The byte FF is not valid UTF-8, so the conversion fails and the same plain-text file is
    // written.
    register_uninstaller(kDir, bad_exe, cfg);
    EXPECT_EQ(*fake.file(kScript), uninstall_script_text(bad_exe, "runas"));
}

TEST_F(UninstallTest, NoScriptAtAllStillWritesTheEntryAndReturnsThePath) {
    // With no script written at all, the path is still returned and all nine values are still
    // written.
    fake.unwritable.insert(kScript);
    EXPECT_EQ(register_uninstaller(kDir, kExe, cfg), kScript);
    EXPECT_FALSE(fake.exists(kScript));
    EXPECT_EQ(fake.registry_writes.size(), 9u);
}

TEST_F(UninstallTest, FirstRegistryErrorEndsTheStepSilently) {
    // The write at this zero-based index fails; only the writes before it are recorded, so the
    // count equals the index. For example, 3 writes DisplayName, DisplayVersion and Publisher,
    // tries InstallLocation and stops.
    for (std::size_t failing : {0u, 3u, 6u, 7u, 8u}) {
        FakePlatform local;
        set_platform(&local);
        local.add_dir(kDir);
        local.failing_registry_write = failing;
        EXPECT_EQ(register_uninstaller(kDir, kExe, cfg), kScript);
        EXPECT_EQ(local.registry_writes.size(), failing) << failing;
        // No write is tried after the failing one.
        EXPECT_EQ(
            local.events.back(),
            "set " +
                expected_values(RegistryRoot::LocalMachine, kDir, kExe, kCommand)[failing].name);
        set_platform(&fake);
    }
}

TEST_F(UninstallTest, KeyThatCannotBeOpenedLeavesNoEntry) {
    // When the key cannot be created no value is written, but the script, written before it,
    // stays.
    fake.key_create_fails = true;
    EXPECT_EQ(register_uninstaller(kDir, kExe, cfg), kScript);
    EXPECT_TRUE(fake.registry_writes.empty());
    EXPECT_TRUE(fake.exists(kScript));
}

TEST(Utf16Test, SupplementaryCharactersBecomeSurrogatePairsAndBadUtf8Fails) {
    // The character above U+FFFF becomes one surrogate pair of two code units, each low byte
    // first, after 'a' and its zero byte.
    EXPECT_EQ(*to_utf16le_with_bom("a😀"), std::string("\xFF\xFE"
                                                      "a\0\x3D\xD8\x00\xDE",
                                                      8));
    // Each malformed sequence yields no value instead of a partial conversion.
    for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80", "\x80"})
        EXPECT_FALSE(to_utf16le_with_bom(bad)) << bad;
}

}  // namespace
}  // namespace varnel::testing
