// SPDX-License-Identifier: Apache-2.0
// The library's one allocator: every block comes from here zero-filled and charged to the
// current memory counter for what it costs, and goes back wiped and un-charged in one call.
#pragma once

#include "core/memory.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace rp::heap {

// A zero-filled block of `bytes` bytes whose `cost` goes to the current counter, or null
// when the heap has none (or `bytes` is 0); nothing is charged then.
void* obtain(std::size_t bytes, std::int64_t cost) noexcept;

// Wipes `bytes` bytes of `block`, gives it back and takes `cost` back from the current
// counter. Null does nothing. `bytes` is what the block was obtained with: it tells a small
// block, which goes back to its slab, from a larger one.
void release(void* block, std::size_t bytes, std::int64_t cost) noexcept;

// After an instance went: the slabs' chunks it emptied go back to the C heap (all but the
// newest, which serves the next blocks), and the C heap gives its free memory back to the
// system, where the platform lets it, once a chunk went or a megabyte of larger blocks did
// since it last did.
void give_back_emptied() noexcept;

// At rp_close: every idle chunk back to the C heap (all of them when no block is out), and
// the C heap's free memory back to the system.
void give_back_idle_chunks() noexcept;

// Overwrites `bytes` bytes with zeros in a way the optimiser cannot drop.
void wipe(void* block, std::size_t bytes) noexcept;

// Whether the next allocation is to fail as a test asked; counts it. The caller's buffers of
// the conversion routines, which come from another heap, ask it too.
bool refused_by_test() noexcept;

// Allocations outside the indexes that found the heap empty, since the process started: an
// operation that goes on after one (a value buffer left out) compares the count before and
// after to report it.
long long shortages() noexcept;

// Blocks that charge nothing: the indexes, the read-file list, temporary buffers.
inline void* obtain_uncharged(std::size_t bytes) noexcept {
    return obtain(bytes, 0);
}
inline void release_uncharged(void* block, std::size_t bytes) noexcept {
    release(block, bytes, 0);
}

// Blocks of the side indexes: uncharged, counted apart from the rest, and a test can make
// them fail apart from the rest. An index that finds none declines, so its failures are no
// shortage.
void* obtain_for_index(std::size_t bytes) noexcept;
void release_for_index(void* block, std::size_t bytes) noexcept;

// Records cost what memory::record_cost says for their type, on obtaining and releasing alike.
template <class Record> Record* obtain_record() noexcept {
    return static_cast<Record*>(obtain(sizeof(Record), memory::record_cost<Record>));
}
template <class Record> void release_record(Record* record) noexcept {
    release(record, sizeof(Record), memory::record_cost<Record>);
}

// Value buffers and other charged blocks cost their size.
inline void* obtain_charged(std::size_t bytes) noexcept {
    return obtain(bytes, static_cast<std::int64_t>(bytes));
}
inline void release_charged(void* block, std::size_t bytes) noexcept {
    release(block, bytes, static_cast<std::int64_t>(bytes));
}

// Whether a name's bytes go to the current counter.
enum class name_charge : bool { none, current };

// An owned NUL-terminated copy of a name (up to its first 0 byte), or null when the heap
// has none; a charged copy costs its length + 1.
char* copy_name(std::string_view name, name_charge charge) noexcept;

// Wipes and releases a name over its length plus the terminating byte, taking back its cost
// when it was charged.
void release_name(char* name, name_charge charge) noexcept;

// A record whose `field` holds a copy of `name`; null, with nothing kept, when the heap has
// no room for the one or the other.
template <class Record>
Record* obtain_named_record(char* Record::*field, std::string_view name,
                            name_charge charge) noexcept {
    Record* const record = obtain_record<Record>();
    if (!record)
        return nullptr;
    record->*field = copy_name(name, charge);
    if (!(record->*field)) {
        release_record(record);
        return nullptr;
    }
    return record;
}

// A temporary NUL-terminated text, the pieces given one after another, in an uncharged block
// that is wiped and given back when the text goes. Without memory it holds no text: c_str()
// is null and the text tests false.
class scratch_text {
  public:
    // No text, as when the heap had none.
    scratch_text() noexcept : text_(nullptr), length_(0) {}
    explicit scratch_text(std::initializer_list<std::string_view> pieces) noexcept;
    // `length` zero bytes for the owner to fill in, then the terminating 0 byte.
    explicit scratch_text(std::size_t length) noexcept;
    scratch_text(scratch_text&& other) noexcept : text_(other.text_), length_(other.length_) {
        other.text_ = nullptr;
        other.length_ = 0;
    }
    scratch_text(const scratch_text&) = delete;
    scratch_text& operator=(const scratch_text&) = delete;
    scratch_text& operator=(scratch_text&&) = delete;
    ~scratch_text() { release_uncharged(text_, length_ + 1); }

    explicit operator bool() const noexcept { return text_ != nullptr; }
    const char* c_str() const noexcept { return text_; }
    char* data() noexcept { return text_; }
    std::string_view view() const noexcept { return {text_, length_}; }

  private:
    char* text_;
    std::size_t length_;
};

} // namespace rp::heap
