// SPDX-License-Identifier: Apache-2.0
// Small blocks carved from large zero-filled chunks, one free list per size class.
//
// A chunk is one calloc'd block: a header linking it to the chunk before, then blocks carved
// from the front in the order they are asked for, whatever their class. A block given back
// has been wiped by its owner, so on reuse only its free-list link is cleared to make it
// zero-filled again; the part of a block beyond the bytes asked for is never written.
// Under AddressSanitizer every byte of a chunk that is not part of a block handed out is
// poisoned, so that a read or write of a released record is still reported.
#include "core/slab.h"

#include "core/state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define RP_POISON_SLABS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RP_POISON_SLABS 1
#endif
#endif
#if defined(RP_POISON_SLABS)
#include <sanitizer/asan_interface.h>
#endif

namespace rp::slab {

namespace {

// The first chunk is small, for a process that makes a handful of records; each later one
// doubles, up to a size that keeps the waste at a chunk's end and the chunks' count small.
constexpr std::size_t first_chunk_bytes = std::size_t{16} << 10;
constexpr std::size_t largest_chunk_bytes = std::size_t{1} << 20;

// Sits at the start of each chunk; the blocks follow, aligned to the granule.
struct chunk_header {
    void* previous; // the chunk made before this one, or null
    std::size_t bytes;
};
static_assert(sizeof(chunk_header) % granule == 0);

#if defined(RP_POISON_SLABS)
void make_inaccessible(const void* bytes, std::size_t size) noexcept {
    __asan_poison_memory_region(bytes, size);
}
void make_accessible(const void* bytes, std::size_t size) noexcept {
    __asan_unpoison_memory_region(bytes, size);
}
#else
void make_inaccessible(const void*, std::size_t) noexcept {}
void make_accessible(const void*, std::size_t) noexcept {}
#endif

slab_state& slabs() noexcept {
    return state.heap.slabs;
}

std::size_t class_of(std::size_t bytes) noexcept {
    return (bytes - 1) / granule;
}

std::size_t class_bytes(std::size_t size_class) noexcept {
    return (size_class + 1) * granule;
}

std::size_t next_chunk_bytes() noexcept {
    const long long doublings = std::min(slabs().chunks, 16LL);
    return std::min(first_chunk_bytes << doublings, largest_chunk_bytes);
}

// A new chunk becomes the one blocks are carved from; what the previous one had left stays
// unused. False when the heap has no room for it, or a test said so.
bool add_chunk() noexcept {
    if (state.tests.armed && fails_now(state.tests.chunk))
        return false;
    const std::size_t bytes = next_chunk_bytes();
    auto* const chunk = static_cast<std::byte*>(std::calloc(1, bytes));
    if (!chunk)
        return false;
    slab_state& s = slabs();
    *reinterpret_cast<chunk_header*>(chunk) = {s.newest_chunk, bytes};
    s.newest_chunk = chunk;
    ++s.chunks;
    s.unused = chunk + sizeof(chunk_header);
    s.unused_end = chunk + bytes;
    make_inaccessible(s.unused, bytes - sizeof(chunk_header));
    return true;
}

// The free-list link a given-back block holds in its first word.
void* next_free(const void* block) noexcept {
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}
void set_next_free(void* block, void* next) noexcept {
    std::memcpy(block, &next, sizeof next);
}

// The first given-back block of a class, off its list and zero-filled again; null when none.
void* reuse(std::size_t size_class) noexcept {
    void*& head = slabs().free_blocks[size_class];
    void* const block = head;
    if (!block)
        return nullptr;
    make_accessible(block, sizeof(void*));
    head = next_free(block);
    set_next_free(block, nullptr);
    make_inaccessible(block, class_bytes(size_class));
    return block;
}

// Kept out of line, so that the common path of take saves no registers for it.
[[gnu::noinline]] void* take_from_new_chunk(std::size_t bytes) noexcept {
    return add_chunk() ? take(bytes) : nullptr;
}

} // namespace

void* take(std::size_t bytes) noexcept {
    slab_state& s = slabs();
    const std::size_t size_class = class_of(bytes);
    void* block = reuse(size_class);
    if (!block) {
        const std::size_t slot = class_bytes(size_class);
        if (static_cast<std::size_t>(s.unused_end - s.unused) < slot) [[unlikely]]
            return take_from_new_chunk(bytes);
        block = s.unused;
        s.unused += slot;
    }
    make_accessible(block, bytes);
    ++s.blocks_taken;
    return block;
}

void give_back(void* block, std::size_t bytes) noexcept {
    const std::size_t size_class = class_of(bytes);
    void*& head = slabs().free_blocks[size_class];
    make_accessible(block, sizeof(void*));
    set_next_free(block, head);
    head = block;
    make_inaccessible(block, class_bytes(size_class));
    --slabs().blocks_taken;
}

void give_back_idle_chunks() noexcept {
    slab_state& s = slabs();
    if (s.blocks_taken != 0)
        return;
    for (void* chunk = s.newest_chunk; chunk;) {
        const chunk_header header = *static_cast<const chunk_header*>(chunk);
        make_accessible(chunk, header.bytes);
        std::free(chunk);
        chunk = header.previous;
    }
    s = {};
}

} // namespace rp::slab
