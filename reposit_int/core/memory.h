// SPDX-License-Identifier: Apache-2.0
// Memory accounting: every charge and take-back of a definition's memory counter.
#pragma once

#include "core/records.h"

#include <cstdint>
#include <cstring>

namespace rp::memory {

// What each record costs, apart from its name, which costs its length + 1.
inline constexpr std::int64_t template_header = 36;   // header, counter cell and name pointer
inline constexpr std::int64_t definition_header = 44; // access or instance header
inline constexpr std::int64_t object_record = 48;
inline constexpr std::int64_t attribute_record = 40;

// What a record of each type charges on its own; headers charge their counters directly.
template <class Record> inline constexpr std::int64_t record_cost = 0;
template <> inline constexpr std::int64_t record_cost<rp_object> = object_record;
template <> inline constexpr std::int64_t record_cost<rp_attribute> = attribute_record;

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

// The definition that owns what an edit changes, named by its header. Every edit of core that
// makes, links, unlinks, charges or releases records takes one and makes its counter current
// itself (keep_books), so that no caller arranges an edit's bookkeeping.
class owner {
  public:
    owner(const rp_template* header) noexcept : counter_(header->counter) {}
    owner(const rp_access* header) noexcept : counter_(header->counter) {}
    owner(const rp_instance* header) noexcept : counter_(header->counter) {}

    // Makes the owner's counter the one that charges and take-backs move.
    void keep_books() const noexcept { make_current(counter_); }

  private:
    std::int32_t* counter_;
};

// Makes `counter` current for the life of the object, then restores the one before.
class current_in_scope {
  public:
    explicit current_in_scope(std::int32_t* counter) noexcept : before_(current()) {
        make_current(counter);
    }
    ~current_in_scope() { make_current(before_); }
    current_in_scope(const current_in_scope&) = delete;
    current_in_scope& operator=(const current_in_scope&) = delete;

  private:
    std::int32_t* before_;
};

// A new counter cell holding `start` (null when the heap has none); the header that owns it
// releases it.
std::int32_t* new_counter(std::int64_t start) noexcept;
void release_counter(std::int32_t* counter) noexcept;

} // namespace rp::memory
