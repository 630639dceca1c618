// SPDX-License-Identifier: Apache-2.0
// Fortran arguments on their way to an operation: string copies, narrowed and scratch integer
// arrays, 32-bit scalar inputs and outputs. Each helper releases what it made when it goes.
#pragma once

#include "reposit_int/reposit_int.h"

#include <cstdint>

namespace rp::fortran {

// The low-order 32 bits of a Fortran INTEGER, as a signed value (0 for a null address).
int low_word(const std::int64_t* value) noexcept;

// A count as an operation receives it: its low-order 32 bits, but 0 when the 64-bit count is
// negative, so that an operation never sees a positive count for an array that was not made.
int count_arg(const std::int64_t* count) noexcept;

// The count of an array as an operation receives it: `count_arg`, never negative, and 0 for a
// null array.
int array_count(const std::int64_t* count, const void* array) noexcept;

// A CHARACTER argument as a NUL-terminated copy of hidden length + 1 bytes, nothing trimmed.
// With write-back, the copy's first hidden-length bytes go back into the caller's variable
// when the helper is released (the terminating 0 byte does not). Without memory for the copy
// it holds none and writes nothing back.
class string_arg {
  public:
    enum class write_back : bool { no, yes };

    string_arg(char* chars, std::uint64_t length, write_back back = write_back::no) noexcept;
    string_arg(const char* chars, std::uint64_t length) noexcept;
    ~string_arg();
    string_arg(const string_arg&) = delete;
    string_arg& operator=(const string_arg&) = delete;

    char* get() const noexcept { return copy_; }
    bool made() const noexcept { return copy_ != nullptr; }

    // `count` as the operation receives it, but never more than the hidden length: the
    // operation then stays inside the copy.
    int bounded(const std::int64_t* count) const noexcept;

  private:
    char* caller_;
    std::uint64_t length_;
    char* copy_;
    write_back back_;
};

// An INTEGER array handed to an operation that works on 32-bit integers. A narrowed array
// holds the low 32 bits of each caller element; a scratch array is left for the operation to
// fill and, when asked, is sign-extended back into the caller's array on release. The array
// has as many entries as the operation's count (`array_count`), so the operation never reaches
// past it and nothing it did not write is copied back. A count of 0 or less makes no array:
// the caller's own array is passed on and never written.
class int_array_arg {
  public:
    static int_array_arg narrowed(const std::int64_t* count, std::int64_t* array) noexcept;
    static int_array_arg scratch(const std::int64_t* count, std::int64_t* array,
                                 bool copy_back) noexcept;
    ~int_array_arg();
    int_array_arg(const int_array_arg&) = delete;
    int_array_arg& operator=(const int_array_arg&) = delete;

    int* get() const noexcept { return clone_; }
    int count() const noexcept { return count_; }
    // False when the array could not be had; then nothing is copied back.
    bool made() const noexcept { return count_ == 0 || clone_ != nullptr; }

  private:
    int_array_arg(const std::int64_t* count, std::int64_t* array, bool copy_in,
                  bool copy_back) noexcept;

    int count_;
    std::int64_t* array_;
    int* clone_;
    bool copy_back_;
};

// A 64-bit INTEGER output that an operation fills as a 32-bit int: cleared in all 64 bits
// at once, and given the operation's value in its low-order half (high half 0) on release.
// A null address gets a private variable, so the operation always has somewhere to write.
class int_result {
  public:
    explicit int_result(std::int64_t* target) noexcept;
    ~int_result();
    int_result(const int_result&) = delete;
    int_result& operator=(const int_result&) = delete;

    int* get() noexcept { return &value_; }

  private:
    std::int64_t* target_;
    int value_ = 0;
};

// Whether every argument copy was made. When one was not, the status tells the caller that
// memory ran out, and the operation is not to be called.
template <class... Copies> bool all_made(int_result& status, const Copies&... copies) noexcept {
    if ((copies.made() && ...))
        return true;
    *status.get() = RP_STATUS_NO_MEMORY;
    return false;
}

} // namespace rp::fortran
