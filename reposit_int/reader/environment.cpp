// The process environment: the value of one variable, as text for the narrow file functions.
#include "reader/environment.h"

#ifdef _WIN32
#include <windows.h>

#include <string_view>
#else
#include <cstdlib>
#endif

namespace rp {

#ifdef _WIN32

namespace {

// Text in the ANSI code page to UTF-16 and back. The environment is read in its wide form
// and converted here, because GetEnvironmentVariableA miscounts values in a multibyte code
// page (UTF-8 in programs that declare it) on some systems.
std::wstring widened(std::string_view text) {
    std::wstring wide;
    const int size = static_cast<int>(text.size());
    if (const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0)) {
        wide.resize(static_cast<std::size_t>(needed));
        MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), needed);
    }
    return wide;
}

std::string narrowed(std::wstring_view wide) {
    std::string text;
    const int size = static_cast<int>(wide.size());
    if (const int needed =
            WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)) {
        text.resize(static_cast<std::size_t>(needed));
        WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), needed, nullptr, nullptr);
    }
    return text;
}

} // namespace

std::string environment_value(const char* name) {
    const std::wstring wide_name = widened(name);
    std::wstring value;
    // The size asked for includes the terminator; a value that changes between the two calls
    // is asked for again.
    DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    while (needed > value.size() + 1) {
        value.resize(needed - 1);
        needed = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
        if (needed < value.size() + 1)
            value.resize(needed);
    }
    if (needed == 0)
        value.clear();
    return narrowed(value);
}

#else

std::string environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

#endif

} // namespace rp
