#include "platform/desktop_entry.h"

namespace velmaro {
namespace {

// A value of the desktop entries' string type: backslash and the control
// characters take escapes.
std::string DesktopStringValue(const std::string& text) {
    std::string value;
    for (const char c : text) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value.push_back(c);
        }
    }
    return value;
}

// The path is one quoted argument: inside the quotes ", `, $ and \ take a backslash,
// and "%" is "%%", as field codes start with it. GLib checks the program named
// first before expanding "%%", so it refuses an entry whose program path holds
// "%"; such a path is then started through env, whose argument is expanded.
std::string DesktopExecValue(const std::string& executable) {
    std::string quoted = "\"";
    for (const char c : executable) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        quoted += c == '%' ? "%%" : std::string(1, c);
    }
    quoted.push_back('"');
    const bool holdsPercent = executable.find('%') != std::string::npos;
    return (holdsPercent ? "env " : "") + DesktopStringValue(quoted);
}

}  // namespace

std::string AutostartDesktopEntry(const std::string& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Velmaro\n"
           "Comment=Three-day weather forecast in the notification area\n"
           "Comment[ru]=Прогноз погоды на три дня в области уведомлений\n"
           "Icon=velmaro\n"
           "TryExec=" +
           DesktopStringValue(executable) +
           "\n"
           "Exec=" +
           DesktopExecValue(executable) +
           "\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace velmaro
