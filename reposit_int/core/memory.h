// Memory accounting: every charge and take-back of a definition's memory counter.
#pragma once

#include <cstdint>
#include <cstring>

namespace rp::memory {

// What each record costs, apart from its name, which costs its length + 1.
inline constexpr std::int64_t template_header = 36;   // header, counter cell and name pointer
inline constexpr std::int64_t definition_header = 44; // access or instance header
inline constexpr std::int64_t object_record = 48;
inline constexpr std::int64_t attribute_record = 40;

inline std::int64_t name_cost(const char* name) noexcept {
    return name ? static_cast<std::int64_t>(std::strlen(name)) + 1 : 0;
}

// The counter that constructors and releases charge; null when none is current.
std::int32_t* current() noexcept;
void make_current(std::int32_t* counter) noexcept;

// Moves the current counter by `bytes`. The counter is 32 bits wide and wraps modulo 2^32
// rather than overflowing; nothing happens while no counter is current.
void charge(std::int64_t bytes) noexcept;
inline void take_back(std::int64_t bytes) noexcept {
    charge(-bytes);
}

// A new counter cell holding `start`; the header that owns it releases it.
std::int32_t* new_counter(std::int64_t start) noexcept;
void release_counter(std::int32_t* counter) noexcept;

} // namespace rp::memory
