// The fixture of the uninstaller's tests over the in-memory Windows-style platform: an
// installation made by the installer's own operations, ready to be recognised and removed.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "fake_fixture.h"
#include "installer/sysops/uninstall_recognition.h"
#include "installer/sysops/uninstall_removal.h"
#include "installer/sysops/uninstall_script.h"
#include "installer/sysops/uninstall_summary.h"

namespace varnel::testing {

inline const std::string kDir = "C:\\Program Files\\Qor Lumet";
inline const std::string kExe = kDir + "\\main.exe";
inline const std::string kScript = kDir + "\\Uninstall_Qor Lumet.vbs";
inline const std::string kPublicLink = "C:\\Users\\Public\\Desktop\\Qor Lumet.lnk";
inline const std::string kUserLink = "C:\\Users\\user\\Desktop\\Qor Lumet.lnk";
inline const std::string kMenu =
    "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Qor Lumet";
inline const std::string kMenuLink = kMenu + "\\Qor Lumet.lnk";
inline const std::string kKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Qor Lumet";
// The content of the program and every payload file, so their size and digest match kPayload.
inline const std::string kBuilt = "binary";
// The files the build shipped beside the program, with the digest of what it built.
inline const std::vector<qor::ShippedFile> kPayload = {
    {"analyzer.dll", kBuilt.size(), qor::digest_of(kBuilt)},
    {"lindrel.dll", kBuilt.size(), qor::digest_of(kBuilt)}};

// A shipped list whose entries each claim size 1 and the digest of "x", for tests that write "x"
// into those files.
inline std::vector<qor::ShippedFile> shipped(const std::vector<std::string>& paths) {
    std::vector<qor::ShippedFile> files;
    for (const std::string& path : paths) files.push_back({path, 1, qor::digest_of("x")});
    return files;
}

class UninstallRemovalTest : public FakeSysopsTest {
  protected:
    // Builds a registered installation before each test, with the environment and desktop folders
    // the fake expects already in place.
    void SetUp() override {
        fake.env = {{"PUBLIC", "C:\\Users\\Public"},
                    {"USERPROFILE", "C:\\Users\\user"},
                    {"PROGRAMDATA", "C:\\ProgramData"},
                    {"APPDATA", "C:\\Users\\user\\AppData\\Roaming"},
                    {"SystemRoot", "C:\\Windows"}};
        // These folders exist beforehand, so install() records no mkdir for the public desktop.
        fake.add_dir("C:\\Users\\Public\\Desktop");
        fake.add_dir("C:\\Users\\user\\Desktop");
        // The uninstaller runs as the installed program itself.
        fake.own_executable = kExe;
        install();
        // Only the uninstaller's own steps stay in fake.events for the tests to check.
        fake.events.clear();
    }

    // What the installation worker leaves: the payload, both shortcuts, script and entry.
    void install() {
        fake.add_file(kExe, kBuilt);
        for (const qor::ShippedFile& file : kPayload)
            fake.add_file(kDir + "\\" + file.path, kBuilt);
        // Only the public desktop link and the menu link are written; nothing is created at
        // kUserLink.
        ASSERT_TRUE(create_shortcut(kExe, kPublicLink, kDir, kExe, cfg));
        // The menu folder exists first, so that link's creation makes no folder.
        fake.add_dir(kMenu);
        ASSERT_TRUE(create_shortcut(kExe, kMenuLink, kDir, kExe, cfg));
        register_uninstaller(kDir, kExe, cfg);
    }

    UninstallReport uninstall() {
        UninstallRequest request;
        request.program_path = kExe;
        request.payload_files = kPayload;
        // The request names the program and the payload, with desktop_entry_icon turned off.
        request.desktop_entry_icon = false;
        return uninstall_installation(request, cfg);
    }

    // These overloads reduce a report's lists to their paths, for comparing with expected path
    // lists.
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
    // Returns fake.events.size() for an absent event, so it sorts after every recorded one: with
    // events {"a","b"}, "b" gives 1 and "z" gives 2.
    std::size_t event_index(const std::string& event) const {
        return static_cast<std::size_t>(std::find(fake.events.begin(), fake.events.end(), event) -
                                        fake.events.begin());
    }
};

}  // namespace varnel::testing
