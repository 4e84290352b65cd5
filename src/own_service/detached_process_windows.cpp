#include <windows.h>
#include <string>

#include "own_service/detached_process.h"
#include "text/utf8.h"
#include "text/wide_text_windows.h"

namespace velmaro {
namespace {

// One argument as CommandLineToArgvW reads it back: quoted, with backslashes
// doubled only where they come before a quote.
std::wstring Quoted(const std::wstring& argument) {
    // Backslashes are counted and held back until the next character shows whether they need
    // doubling. With one before a quote, 1 * 2 + 1 = 3 are written, then the quote.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

struct DetachedProcess::Handle {
    HANDLE process = nullptr;
};

DetachedProcess::DetachedProcess(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

DetachedProcess::~DetachedProcess() { CloseHandle(handle_->process); }

std::unique_ptr<DetachedProcess> DetachedProcess::Start(const std::filesystem::path& executable,
                                                        const std::vector<std::string>& arguments,
                                                        const std::filesystem::path& logFile) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const HANDLE log =
        CreateFileW(logFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) throw ProcessStartError("cannot write " + logFile.string());
    std::wstring commandLine = Quoted(executable.wstring());
    for (const auto& argument : arguments) commandLine += L" " + Quoted(WideFromUtf8(argument));

    // Only the log is handed down, not whatever else the program has open.
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::string attributeBuffer(size, '\0');
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
    HANDLE inherited = log;
    const bool listed = InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
                        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                  &inherited, sizeof inherited, nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nullptr;
    startup.StartupInfo.hStdOutput = log;
    startup.StartupInfo.hStdError = log;
    startup.lpAttributeList = listed ? attributes : nullptr;
    PROCESS_INFORMATION started{};
    const DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT |
                        (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const BOOL ok = CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                   flags, nullptr, nullptr, &startup.StartupInfo, &started);
    const DWORD error = GetLastError();
    if (listed) DeleteProcThreadAttributeList(attributes);
    CloseHandle(log);
    if (!ok)
        throw ProcessStartError("cannot start " + executable.string() + " (error " +
                                std::to_string(error) + ")");
    CloseHandle(started.hThread);
    auto handle = std::make_unique<Handle>();
    handle->process = started.hProcess;
    return std::unique_ptr<DetachedProcess>(new DetachedProcess(std::move(handle)));
}

std::optional<int> DetachedProcess::ExitCode() {
    DWORD code = 0;
    // The wait decides, since a running process reports 259, which is also a possible exit code.
    if (WaitForSingleObject(handle_->process, 0) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(handle_->process, &code))
        return std::nullopt;
    // Codes above INT_MAX turn negative: 0xC0000005 becomes -1073741819.
    return static_cast<int>(code);
}

}  // namespace velmaro
