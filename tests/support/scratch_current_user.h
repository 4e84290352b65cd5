#pragma once

#include <windows.h>
#include <cstdlib>
#include <string>

// Sends every use of HKEY_CURRENT_USER in this process to a scratch key of its own
// under HKCU\Software\Velmaro\TestScratch, so that tests never touch the user's real
// keys, the Run key above all. A child process that the tests start gets the same
// scratch key through VELMARO_SCRATCH_CURRENT_USER and calls AdoptFromEnvironment.
// The current user's Run key, which the program writes "raveru" under.
inline constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Makes the Run key under the current user (the scratch key, once one is in place).
inline void CreateRunKey() {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    RegCloseKey(key);
}

class ScratchCurrentUser {
public:
    static constexpr const wchar_t* kVariable = L"VELMARO_SCRATCH_CURRENT_USER";

    ScratchCurrentUser()
        : path_(L"Software\\Velmaro\\TestScratch\\" + std::to_wstring(GetCurrentProcessId())) {
        RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &scratch_, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, scratch_);
        SetEnvironmentVariableW(kVariable, path_.c_str());
    }

    ~ScratchCurrentUser() {
        SetEnvironmentVariableW(kVariable, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(scratch_);
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }

    ScratchCurrentUser(const ScratchCurrentUser&) = delete;
    ScratchCurrentUser& operator=(const ScratchCurrentUser&) = delete;

    // In a child process: the parent's scratch key; false when there is none.
    static bool AdoptFromEnvironment() {
        wchar_t path[256] = {};
        if (GetEnvironmentVariableW(kVariable, path, 256) == 0) return false;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return false;
        return RegOverridePredefKey(HKEY_CURRENT_USER, key) == ERROR_SUCCESS;
    }

private:
    std::wstring path_;
    HKEY scratch_ = nullptr;
};
