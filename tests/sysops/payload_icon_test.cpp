/*
 * Tests, against the fake platform, how _find_embedded picks the program file and the copy source
 * inside an extraction folder, and how installer_icon_path writes the icon into TEMP.
 * _find_embedded first tries the subfolder named main, then the first listed first-level subfolder
 * holding main.exe, and otherwise falls back to main.exe directly in the folder; one-file builds
 * skip the search. installer_icon_path keeps its path after a successful replacing write, and
 * reset_installer_icon_path clears it, so the icon tests reset it both before and after.
 */
#include "fake_fixture.h"
#include "installer/sysops/base64.h"

namespace varnel::testing {
namespace {

using Location = PayloadLocation;

// SetUp creates this folder in the fake, so listing it succeeds unless a test marks it unlistable.
const std::string kE = "C:\\Users\\user\\AppData\\Local\\Temp\\_MEI1234";

class PayloadTest : public FakeSysopsTest {
  protected:
    void SetUp() override { fake.add_dir(kE); }
    Location find() { return _find_embedded(kE, cfg); }
};

void expect_location(const Location& got, const std::string& exe, const std::string& src) {
    EXPECT_EQ(got.exe_src, exe);
    EXPECT_EQ(got.copy_src, src);
}

TEST_F(PayloadTest, OneFilePayloadIsTheFileItselfUntested) {
    cfg.one_file = true;
    fake.add_file(kE + "\\main\\main.exe");  // not looked at
    expect_location(find(), kE + "\\main.exe", kE + "\\main.exe");
    // The fake records no events: the one-file case touches nothing on the platform.
    EXPECT_TRUE(fake.events.empty());
}

TEST_F(PayloadTest, ProgramFolderByItsName) {
    // "aaa" also holds the program, yet main wins because that name is checked first.
    fake.add_dir(kE + "\\aaa");
    fake.add_file(kE + "\\aaa\\main.exe");
    fake.add_file(kE + "\\main\\main.exe");
    expect_location(find(), kE + "\\main\\main.exe", kE + "\\main");
}

// A folder standing at main\main.exe is accepted just like a file.
TEST_F(PayloadTest, ProgramFileMayBeAFolderToo) {
    fake.add_dir(kE + "\\main\\main.exe");
    expect_location(find(), kE + "\\main\\main.exe", kE + "\\main");
}

// The listing order decides: docs lacks the program and readme.txt is a file, so the first
// subfolder holding main.exe wins over a later one.
TEST_F(PayloadTest, OtherwiseTheFirstListedSubFolderHoldingTheProgram) {
    fake.add_dir(kE + "\\docs");                      // no program inside
    fake.add_file(kE + "\\readme.txt");               // a file, passed over
    fake.add_file(kE + "\\Qor Lumet 1.0\\main.exe");  // the first that holds it
    fake.add_file(kE + "\\another\\main.exe");
    expect_location(find(), kE + "\\Qor Lumet 1.0\\main.exe", kE + "\\Qor Lumet 1.0");
}

// A program two levels down is not found, so the fallback path comes back even though nothing
// exists there.
TEST_F(PayloadTest, OnlyTheFirstLevelIsSearched) {
    fake.add_file(kE + "\\outer\\inner\\main.exe");
    expect_location(find(), kE + "\\main.exe", kE + "\\main.exe");
}

TEST_F(PayloadTest, ProgramDirectlyInTheFolderIsTheFallback) {
    fake.add_file(kE + "\\main.exe");
    fake.add_dir(kE + "\\data");
    expect_location(find(), kE + "\\main.exe", kE + "\\main.exe");
}

// A listing failure is not reported: the fallback is returned as if no subfolder matched.
TEST_F(PayloadTest, UnlistableFolderGivesTheFallbackWithoutError) {
    fake.unlistable.insert(kE);
    fake.add_file(kE + "\\app\\main.exe");
    expect_location(find(), kE + "\\main.exe", kE + "\\main.exe");
    // A folder that does not exist at all takes the same way.
    expect_location(_find_embedded("Z:\\gone", cfg), "Z:\\gone\\main.exe", "Z:\\gone\\main.exe");
}

// --- the installer icon file -------------------------------------------------------------

class IconFileTest : public FakeSysopsTest {
  protected:
    void SetUp() override { reset_installer_icon_path(); }
    void TearDown() override { reset_installer_icon_path(); }
};

const std::string kTemp = "C:\\Users\\user\\AppData\\Local\\Temp";

// The second call returns the kept path without writing again.
TEST_F(IconFileTest, WrittenOnceIntoTempByANewFileRenamedOverTheName) {
    fake.env["TEMP"] = kTemp;
    fake.add_dir(kTemp);
    const std::string path = kTemp + "\\.Qor Lumet_setup_icon.ico";
    EXPECT_EQ(installer_icon_path(cfg), path);
    EXPECT_EQ(installer_icon_path(cfg), path);
    // One write, through the replacing write (never writing through whatever stood there).
    EXPECT_EQ(fake.events, std::vector<std::string>{"replace " + path});
    EXPECT_EQ(fake.file(path), decode_base64(ICON_B64));
}

// With TEMP unset, "." is joined with a backslash. With TEMP set but empty, the bare file name is
// used.
TEST_F(IconFileTest, TempUnsetOrEmptyMeansTheCurrentFolder) {
    fake.add_dir(".");
    EXPECT_EQ(installer_icon_path(cfg), ".\\.Qor Lumet_setup_icon.ico");
    reset_installer_icon_path();
    fake.env["TEMP"] = "";
    EXPECT_EQ(installer_icon_path(cfg), ".Qor Lumet_setup_icon.ico");
}

// Data that does not decode gives nullopt, writes nothing and is not kept, so the call after the
// data is fixed succeeds.
TEST_F(IconFileTest, DataThatDoesNotDecodeWritesNothingAndIsRetried) {
    fake.env["TEMP"] = kTemp;
    fake.add_dir(kTemp);
    cfg.icon_b64 = "not*base64";
    EXPECT_EQ(installer_icon_path(cfg), std::nullopt);
    EXPECT_EQ(installer_icon_path(cfg), std::nullopt);
    EXPECT_TRUE(fake.events.empty());
    cfg.icon_b64 = ICON_B64;
    EXPECT_TRUE(installer_icon_path(cfg));
}

// The first write fails and no path is kept, so the second call writes again, which makes two
// events.
TEST_F(IconFileTest, FailedWriteIsRetriedOnTheNextCall) {
    fake.env["TEMP"] = kTemp;
    fake.add_dir(kTemp);
    fake.failing_writes = 1;
    EXPECT_EQ(installer_icon_path(cfg), std::nullopt);
    EXPECT_EQ(installer_icon_path(cfg), kTemp + "\\.Qor Lumet_setup_icon.ico");
    EXPECT_EQ(fake.events.size(), 2u);
}

}  // namespace
}  // namespace varnel::testing
