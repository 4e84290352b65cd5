/*
 * Switches the start at log-on by writing or removing raveru.desktop in the autostart folder of
 * the user's config. Enabling writes the entry anew with the running executable's path, so a moved
 * program is corrected by enabling it again.
 */
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/autostart.h"
#include "platform/desktop_entry.h"
#include "platform/file_io.h"
#include "platform/program_directory.h"
#include "platform/user_config_directory.h"

namespace velmaro {
namespace {

std::filesystem::path AutostartEntryPath() {
    return UserConfigDirectory() / "autostart" / "raveru.desktop";
}

}  // namespace

void ApplyAutoStart(bool enabled) {
    std::error_code error;
    if (!enabled) {
        // Without a home folder there is no entry to remove either.
        try {
            std::filesystem::remove(AutostartEntryPath(), error);
        } catch (const UserConfigDirectoryError&) {
        }
        return;
    }
    const std::filesystem::path entry = AutostartEntryPath();
    // The error is not looked at here: without the folder the write below fails, and that throws.
    std::filesystem::create_directories(entry.parent_path(), error);
    const std::string text = AutostartDesktopEntry(PathText(ExecutablePath()));
    if (!ReplaceFileContents(entry, text)) throw AutoStartError();
}

}  // namespace velmaro
