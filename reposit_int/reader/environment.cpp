// SPDX-License-Identifier: Apache-2.0
// The process environment: the value of one variable, as text for the narrow file functions.
#include "reader/environment.h"

#include "core/names.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace rp {

#ifdef _WIN32

namespace {

// A NUL-terminated UTF-16 text in a scratch block: `size` units, the terminator included.
class wide_text {
  public:
    explicit wide_text(std::size_t size) noexcept
        : size_(size),
          units_(static_cast<wchar_t*>(heap::obtain_uncharged(size * sizeof(wchar_t)))) {}
    ~wide_text() { heap::release_uncharged(units_, size_ * sizeof(wchar_t)); }
    wide_text(const wide_text&) = delete;
    wide_text& operator=(const wide_text&) = delete;

    explicit operator bool() const noexcept { return units_ != nullptr; }
    wchar_t* data() const noexcept { return units_; }
    std::size_t size() const noexcept { return size_; }

  private:
    std::size_t size_;
    wchar_t* units_;
};

// UTF-16 text of `size` units in the ANSI code page.
heap::scratch_text narrowed(const wchar_t* wide, int size) noexcept {
    const int needed = WideCharToMultiByte(CP_ACP, 0, wide, size, nullptr, 0, nullptr, nullptr);
    heap::scratch_text text(static_cast<std::size_t>(needed > 0 ? needed : 0));
    if (text && needed > 0)
        WideCharToMultiByte(CP_ACP, 0, wide, size, text.data(), needed, nullptr, nullptr);
    return text;
}

} // namespace

// The environment is read in its wide form and converted here, because
// GetEnvironmentVariableA miscounts values in a multibyte code page (UTF-8 in programs that
// declare it) on some systems.
heap::scratch_text environment_value(const char* name) noexcept {
    const int name_size = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    const wide_text wide_name(static_cast<std::size_t>(name_size > 0 ? name_size : 1));
    if (!wide_name)
        return heap::scratch_text();
    if (name_size > 0)
        MultiByteToWideChar(CP_ACP, 0, name, -1, wide_name.data(), name_size);
    // The size asked for includes the terminator; a value that grows between the two calls is
    // asked for again.
    DWORD needed = GetEnvironmentVariableW(wide_name.data(), nullptr, 0);
    while (needed > 0) {
        const wide_text value(needed);
        if (!value)
            return heap::scratch_text();
        const DWORD length = GetEnvironmentVariableW(wide_name.data(), value.data(), needed);
        if (length < needed)
            return narrowed(value.data(), static_cast<int>(length));
        needed = length;
    }
    return heap::scratch_text({std::string_view()});
}

#else

heap::scratch_text environment_value(const char* name) noexcept {
    return heap::scratch_text({as_name(std::getenv(name))});
}

#endif

} // namespace rp
