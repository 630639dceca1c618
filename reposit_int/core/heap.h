// The general-purpose heap: one record or buffer at a time, wiped before it goes back.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string_view>

namespace rp::heap {

// A block of `bytes` bytes, zero-filled, or null when the heap has none (or `bytes` is 0).
void* obtain(std::size_t bytes) noexcept;

// Overwrites `bytes` bytes of `block` with zeros, then gives it back. Null does nothing.
void release(void* block, std::size_t bytes) noexcept;

// Overwrites `bytes` bytes with zeros in a way the optimiser cannot drop.
void wipe(void* block, std::size_t bytes) noexcept;

// A new zero-filled record; aborts only if the heap cannot supply a record at all.
template <class Record> Record* obtain_record() noexcept {
    void* block = obtain(sizeof(Record));
    if (!block)
        std::abort();
    return static_cast<Record*>(block);
}

template <class Record> void release_record(Record* record) noexcept {
    release(record, sizeof(Record));
}

// Gives a block back without wiping it (for records whose contents were wiped already or
// carry nothing worth wiping).
void release_unwiped(void* block) noexcept;

// Blocks obtained and not yet given back: lets tests prove that a release leaves nothing.
long long live_blocks() noexcept;

// An owned NUL-terminated copy of a name (up to its first 0 byte).
char* copy_name(std::string_view name) noexcept;

// Wipes and releases a name over its length plus the terminating byte.
void release_name(char* name) noexcept;

} // namespace rp::heap
