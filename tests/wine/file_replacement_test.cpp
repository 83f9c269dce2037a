// Replacing a file that is there (the uninstall script, the installer icon in the shared TEMP)
// on the real Win32 facilities: a new file renamed over the name, never the old file written
// through, and no temporary file left when the rename fails.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/sysops/base64.h"
#include "installer/sysops/config.h"
#include "installer/sysops/platform.h"
#include "installer/sysops/sysops.h"
#include "wine_support.h"

namespace {

using wine_test::names_in;
using wine_test::wide;

class WindowsReplacement : public ::testing::Test {
  protected:
    std::unique_ptr<varnel::Platform> native = varnel::make_native_platform();
    wine_test::TempFolder root;
};

// The old file keeps a second name (a hard link, as a backup tool makes): after the
// replacement the name holds the new content and the second name still the old.
TEST_F(WindowsReplacement, ReplacesAnExistingFileAndLeavesItsOtherNameAlone) {
    const std::string script = root / "Uninstall_Qor Lumet.vbs";
    ASSERT_TRUE(wine_test::write_bytes(script, std::string(40, 'o')));
    ASSERT_TRUE(CreateHardLinkW(wide(root / "backup.vbs").c_str(), wide(script).c_str(), nullptr));

    EXPECT_TRUE(native->replace_file(script, "new script"));

    EXPECT_EQ(wine_test::read_bytes(script), "new script");
    EXPECT_EQ(wine_test::read_bytes(root / "backup.vbs"), std::string(40, 'o'))
        << "the old file was written through";
    EXPECT_EQ(names_in(root.path()),
              (std::vector<std::string>{"Uninstall_Qor Lumet.vbs", "backup.vbs"}));
}

// A folder at the name cannot be renamed over: the replacement fails, the folder and what is
// in it stay, and the new file does not stay beside it.
TEST_F(WindowsReplacement, AFailedRenameLeavesNoTemporaryFile) {
    const std::string target = root / "Uninstall_Qor Lumet.vbs";
    ASSERT_TRUE(CreateDirectoryW(wide(target).c_str(), nullptr));
    ASSERT_TRUE(wine_test::write_bytes(target + "\\keep.txt", "keep"));

    EXPECT_FALSE(native->replace_file(target, "new script"));

    EXPECT_EQ(names_in(root.path()), (std::vector<std::string>{"Uninstall_Qor Lumet.vbs"}));
    EXPECT_EQ(wine_test::read_bytes(target + "\\keep.txt"), "keep");
}

// The icon file has a fixed name in the shared TEMP, so one may be there already, from an
// earlier run or planted with a second name.
TEST_F(WindowsReplacement, InstallerIconReplacesTheFileInTemp) {
    wine_test::ScopedEnv temp("TEMP", root.path());
    const std::string icon = root / ".Qor Lumet_setup_icon.ico";
    ASSERT_TRUE(wine_test::write_bytes(icon, "planted"));
    ASSERT_TRUE(CreateHardLinkW(wide(root / "planted.ico").c_str(), wide(icon).c_str(), nullptr));
    varnel::reset_installer_icon_path();

    EXPECT_EQ(varnel::installer_icon_path(), icon);

    // Compared whole: a failure would otherwise print every byte of the icon.
    EXPECT_TRUE(wine_test::read_bytes(icon) == varnel::decode_base64(varnel::ICON_B64))
        << "the file in TEMP is not the installer's icon";
    EXPECT_TRUE(wine_test::read_bytes(root / "planted.ico") == "planted")
        << "the planted file was written through";
    EXPECT_EQ(names_in(root.path()),
              (std::vector<std::string>{".Qor Lumet_setup_icon.ico", "planted.ico"}));
    varnel::reset_installer_icon_path();
}

}  // namespace
