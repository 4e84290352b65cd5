/*
 * Switches the start at log-on through a value under the user's Run key that holds the running
 * executable's path, quoted because it may contain spaces.
 */
#include <windows.h>
#include <string>

#include "platform/autostart.h"
#include "platform/program_directory.h"

namespace velmaro {

void ApplyAutoStart(bool enabled) {
    HKEY key = nullptr;
    // The Run key is opened, never created.
    const LONG opened =
        RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                      KEY_SET_VALUE, &key);
    if (opened != ERROR_SUCCESS) {
        if (enabled) throw AutoStartError();
        return;
    }
    if (enabled) {
        const std::wstring data = L"\"" + ExecutablePath().wstring() + L"\"";
        // The size is in bytes and counts the closing zero: 12 characters with the quotes make (12
        // + 1) * 2 = 26.
        const LONG set =
            RegSetValueExW(key, L"raveru", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        if (set != ERROR_SUCCESS) throw AutoStartError();
        return;
    }
    RegDeleteValueW(key, L"raveru");
    RegCloseKey(key);
}

}  // namespace velmaro
