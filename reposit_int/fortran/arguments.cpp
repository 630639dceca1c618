// SPDX-License-Identifier: Apache-2.0
// Fortran arguments on their way to an operation, and back.
#include "fortran/arguments.h"

#include "fortran/caller_heap.h"
#include "reposit_int/reposit_int.h"

#include <algorithm>

namespace rp::fortran {

int low_word(const std::int64_t* value) noexcept {
    // Going through uint32_t drops the high half before the sign is read: 4294967301 gives 5, and
    // 4294967295 gives -1.
    return value ? static_cast<int>(static_cast<std::uint32_t>(*value)) : 0;
}

int count_arg(const std::int64_t* count) noexcept {
    // The sign is tested on all 64 bits, since -4294967291 has a low word of 5.
    return (count && *count < 0) ? 0 : low_word(count);
}

int array_count(const std::int64_t* count, const void* array) noexcept {
    // A count of 2147483648 passes the sign test but has a negative low word, so it is raised to 0
    // here.
    return array ? std::max(count_arg(count), 0) : 0;
}

string_arg::string_arg(char* chars, std::uint64_t length, write_back back) noexcept
    : caller_(chars), length_(chars ? length : 0), copy_(rp_makestring(chars, length_)),
      back_(back) {}

// Casting const away is sound because write_back::no keeps the destructor from writing through
// caller_.
string_arg::string_arg(const char* chars, std::uint64_t length) noexcept
    : string_arg(const_cast<char*>(chars), length, write_back::no) {}

string_arg::~string_arg() {
    if (!copy_)
        return;
    // Must come before the release below, which wipes the copy.
    if (back_ == write_back::yes && length_ > 0)
        std::copy_n(copy_, length_, caller_);
    caller_heap::release_wiped(copy_, length_ + 1);
}

int string_arg::bounded(const std::int64_t* count) const noexcept {
    const int wanted = count_arg(count);
    // With length 10, a count of 25 becomes 10, while -3 passes through unchanged. length_ is cast
    // only when it is below an int, so it fits.
    return static_cast<std::uint64_t>(std::max(wanted, 0)) > length_ ? static_cast<int>(length_)
                                                                     : wanted;
}

int_array_arg int_array_arg::narrowed(const std::int64_t* count, std::int64_t* array) noexcept {
    return int_array_arg(count, array, true, false);
}

int_array_arg int_array_arg::scratch(const std::int64_t* count, std::int64_t* array,
                                     bool copy_back) noexcept {
    return int_array_arg(count, array, false, copy_back);
}

// count_ is declared before clone_, so it is set by the time CloneToInt reads it.
int_array_arg::int_array_arg(const std::int64_t* count, std::int64_t* array, bool copy_in,
                             bool copy_back) noexcept
    : count_(array_count(count, array)), array_(array),
      clone_(CloneToInt(static_cast<std::uint64_t>(count_), array, copy_in ? 1 : 0)),
      copy_back_(copy_back) {}

int_array_arg::~int_array_arg() {
    FreeIntClone(static_cast<std::uint64_t>(count_), array_, clone_, copy_back_ ? 1 : 0);
}

// Clearing happens at construction, so an input read later through the same address sees 0.
int_result::int_result(std::int64_t* target) noexcept : target_(target) {
    if (target_)
        *target_ = 0;
}

int_result::~int_result() {
    // The value lands in the low-order half of the cleared variable; the high half stays 0.
    if (target_)
        *target_ = static_cast<std::int64_t>(static_cast<std::uint32_t>(value_));
}

} // namespace rp::fortran
