/*
 * Builds the uninstaller's texts from a Config and, for the closing box, an UninstallReport. The
 * question, titles and administrator-rights messages are fixed sentences with the program name and
 * folder filled in. uninstall_summary returns a separate message outright when the folder was not
 * an installation or was replaced. Otherwise it picks an opening sentence, adds a note about a
 * moved folder, then appends one bulleted section for each non-empty report list in a fixed order.
 * removed_lines merges removed items of one kind into a single counted line, using plural.
 */
#include "installer/sysops/uninstall_summary.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace varnel {
namespace {

// The summary lists this many of the files that kept the installation folder.
constexpr std::size_t kListedUserFiles = 10;

void append_list(std::string& text, const std::vector<std::string>& lines) {
    // Each line becomes a bullet (U+2022) on a new line. An empty list adds nothing, so callers
    // write the heading only when their list is non-empty.
    for (const std::string& line : lines) text += "\n\u2022 " + line;
}

// "entry" -> "entries", "shortcut" -> "shortcuts".
std::string plural(const std::string& noun) {
    // Only a y after a consonant becomes "ies": "entry" gives "entries", but "key" gives "keys"
    // because e is a vowel. A one-letter noun just takes "s".
    const bool consonant_y =
        noun.size() >= 2 && noun.back() == 'y' &&
        std::string_view("aeiou").find(noun[noun.size() - 2]) == std::string_view::npos;
    if (consonant_y) return noun.substr(0, noun.size() - 1) + "ies";
    return noun + "s";
}

std::vector<std::string> removed_lines(const std::vector<RemovedItem>& items) {
    // Items of the same kind are counted on one line, in the order they first appear.
    std::vector<std::pair<std::string, int>> counts;
    for (const RemovedItem& item : items) {
        // A linear search keeps the order of first appearance. For example, shortcut, entry,
        // shortcut gives "shortcuts (2)" and then "entry".
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& c) { return c.first == item.what; });
        if (it == counts.end())
            counts.emplace_back(item.what, 1);
        else
            ++it->second;
    }
    std::vector<std::string> lines;
    for (const auto& [what, count] : counts)
        lines.push_back(count == 1 ? what : plural(what) + " (" + std::to_string(count) + ")");
    return lines;
}

// The paths of `items`, a line each.
template <typename Item>
std::vector<std::string> path_lines(const std::vector<Item>& items) {
    std::vector<std::string> lines;
    for (const Item& item : items) lines.push_back(item.path);
    return lines;
}

std::vector<std::string> kept_lines(const std::vector<KeptItem>& items) {
    std::vector<std::string> lines;
    // Each kept item shows as "path: reason".
    for (const KeptItem& item : items) lines.push_back(item.path + ": " + item.reason);
    return lines;
}

std::string not_installation_text(const std::string& install_dir, const std::string& reason,
                                  const std::string& copy_of,
                                  const std::vector<KeptItem>& unreadable, const Config& cfg) {
    std::string text = "The folder " + install_dir + " is not an installation of " + cfg.app_name +
                       ": " + reason + ".\n\nNothing was removed.";
    // copy_of names the installation this folder is a copy of. When it is set, the text tells the
    // user no program was closed and points to that installation's uninstaller.
    if (!copy_of.empty())
        text += " No program was closed: programs running from " + copy_of +
                " are that installation's. To remove " + cfg.app_name +
                ", run the uninstaller of the installation in " + copy_of + ".";
    // Uninstall entries that could not be read are listed with their reasons after the main
    // message.
    if (!unreadable.empty()) {
        text += "\n\nAn uninstall entry could not be read:";
        append_list(text, kept_lines(unreadable));
    }
    return text;
}

// "Its entry ... and its 2 shortcuts, made for that place, were removed too.", or "".
std::string old_place_items(int entries, int shortcuts) {
    std::string what;
    // entries is only tested for being above zero, so any number of entries still reads "its
    // entry".
    if (entries > 0) what = "its entry in the list of installed programs";
    if (shortcuts > 0) {
        if (!what.empty()) what += " and ";
        what += shortcuts == 1 ? "its shortcut" : "its " + std::to_string(shortcuts) + " shortcuts";
    }
    if (what.empty()) return what;
    // The text always begins with "its" here, so it becomes "Its".
    what[0] = 'I';
    // For example, entries 1 and shortcuts 0 give "Its entry ..., made for that place, was removed
    // too." Entries 0 and shortcuts 2 give "Its 2 shortcuts, made for that place, were removed
    // too."
    const bool plural = (entries > 0 && shortcuts > 0) || shortcuts > 1;
    return what + ", made for that place, " + (plural ? "were" : "was") + " removed too.";
}

}  // namespace

std::string uninstall_question_title(const Config& cfg) { return "Uninstall " + cfg.app_name; }

std::string uninstall_question(const std::string& install_dir, const Config& cfg) {
    return "Remove " + cfg.app_name + " from this computer?\n\n" + "The program's files in " +
           install_dir +
           ", its shortcuts and its entry in the list of installed programs will be removed. "
           "Running copies of " +
           cfg.app_name +
           " will be closed. Files you added to that "
           "folder are kept.";
}

std::string uninstall_summary_title() { return "Uninstall finished"; }

std::string uninstall_summary_title(const UninstallReport& report, const Config& cfg) {
    // Only a replaced folder gets the title saying the uninstall stopped; every other report gets
    // "Uninstall finished".
    return report.folder_replaced ? "Uninstall " + cfg.app_name + ": stopped"
                                  : uninstall_summary_title();
}

bool uninstall_incomplete(const UninstallReport& report) {
    // A not-installation or replaced-folder report counts as incomplete even though nothing was
    // attempted.
    return !report.failed.empty() || !report.not_installation.empty() || report.folder_replaced;
}

std::string not_installation_title(const Config& cfg) {
    return "Uninstall " + cfg.app_name + ": not an installation";
}

std::string not_installation_message(const InstallationCheck& check, const Config& cfg) {
    return not_installation_text(check.install_dir, check.reason, check.copy_of,
                                 check.unreadable_entries, cfg);
}

std::string rights_needed_message(const std::string& install_dir, bool tool_missing,
                                  const Config& cfg) {
    // tool_missing only picks the middle clause; the closing advice is the same in both cases.
    return "Removing " + cfg.app_name + " from " + install_dir + " needs administrator rights, " +
           (tool_missing ? "and this system has no way to ask for them (pkexec is not installed)."
                         : "and they were refused or could not be asked for.") +
           "\n\nNothing was removed. Run the uninstaller as the administrator.";
}

std::string rights_refused_message(const std::string& install_dir, const Config& cfg) {
    return "Removing " + cfg.app_name + " from " + install_dir +
           " needs administrator rights, and they were not given.\n\nNothing was removed.";
}

std::string uninstall_summary(const UninstallReport& report, const Config& cfg) {
    std::string text;
    // A not-installation result replaces the whole summary. copy_of is passed empty, so the
    // sentence about closed programs is never added here.
    if (!report.not_installation.empty())
        return not_installation_text(report.install_dir, report.not_installation, {},
                                     report.unreadable_entries, cfg);
    // A replaced folder is checked next and also returns alone, ahead of every list.
    if (report.folder_replaced)
        return "The folder " + report.install_dir +
               " was replaced while the question was open: what stands at that path now is not "
               "the folder that was checked.\n\nNothing was removed and no program was closed. "
               "Run the uninstaller again from the installation folder.";
    // By this point only a non-empty failed list can make the report incomplete. Otherwise,
    // nothing removed now or at restart means the program was already gone.
    if (uninstall_incomplete(report))
        text = cfg.app_name + " could not be removed completely.";
    else if (report.removed.empty() && report.at_restart.empty())
        text = "Nothing of " + cfg.app_name + " was left to remove; it is no longer installed.";
    else
        text = cfg.app_name + " has been removed from this computer.";

    if (!report.moved_from.empty()) {
        text += "\n\nThis folder was moved here after the installation, from " + report.moved_from +
                ", where nothing is left now.";
        const std::string old_items =
            old_place_items(report.old_place_entries_removed, report.old_place_shortcuts_removed);
        // When no old-place items were removed, the "none found" sentence is added only if nothing
        // is kept for the program; otherwise the moved-folder note ends without it.
        if (!old_items.empty())
            text += " " + old_items;
        else if (report.kept_for_program.empty())
            text += " No shortcut or entry of that place was found.";
    }
    if (!report.removed.empty()) {
        text += "\n\nRemoved:";
        // Removed items are grouped by kind with counts; the other lists show each path.
        append_list(text, removed_lines(report.removed));
    }
    if (!report.at_restart.empty()) {
        text +=
            "\n\nRemoved when the computer restarts (a running program cannot delete its "
            "own file):";
        append_list(text, path_lines(report.at_restart));
    }
    if (!report.failed.empty()) {
        text += "\n\nCould not be removed:";
        append_list(text, kept_lines(report.failed));
    }
    if (!report.kept_for_program.empty()) {
        text +=
            "\n\nKept while program files of this installation remain (run the "
            "uninstaller again once they can be removed):";
        append_list(text, path_lines(report.kept_for_program));
    }
    if (!report.changed.empty()) {
        text += "\n\nKept, changed since installation (not the installed content):";
        append_list(text, path_lines(report.changed));
    }
    if (!report.not_ours.empty()) {
        text += "\n\nLeft in place, not part of this installation:";
        append_list(text, kept_lines(report.not_ours));
    }
    if (!report.user_files.empty()) {
        text += "\n\nThe folder " + report.install_dir +
                " was kept because it holds files that were not installed with " + cfg.app_name +
                ":";
        std::vector<std::string> lines(
            report.user_files.begin(),
            report.user_files.begin() +
                static_cast<std::ptrdiff_t>(std::min(report.user_files.size(), kListedUserFiles)));
        if (report.user_files.size() > kListedUserFiles)
            lines.push_back("and " + std::to_string(report.user_files.size() - kListedUserFiles) +
                            " more");
        append_list(text, lines);
    }
    return text;
}

}  // namespace varnel
