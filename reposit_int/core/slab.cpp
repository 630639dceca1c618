// SPDX-License-Identifier: Apache-2.0
// Small blocks from slabs: pages of one size class each, cut from large zero-filled chunks,
// every page handing out its lowest free slot first.
//
// A chunk is one calloc'd block holding a run of pages aligned to their size, so that a
// block's page, and from it the block's class and slot, follow from its address. A page's
// header keeps a bit per slot, set while the slot is handed out. Taking the lowest free slot
// means that blocks given back are handed out again in address order: what a program builds
// after deleting an instance lies in memory in the order it was built, as on a fresh heap,
// and walks over it stay quick. A block given back has been wiped by its owner, and the part
// of a slot beyond the bytes asked for is never written, so a slot is zero-filled whenever it
// is free. Under AddressSanitizer the free slots and the unused ends of slots are poisoned, so
// that a read or write of a released record is still reported.
#include "core/slab.h"

#include "core/state.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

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

constexpr std::size_t page_bytes = std::size_t{1} << 16;
constexpr std::size_t pages_per_chunk = 16;
// One page more than the chunk's pages, so that they can start at an aligned address.
constexpr std::size_t chunk_bytes = (pages_per_chunk + 1) * page_bytes;
constexpr std::size_t bits_per_word = 64;
constexpr std::size_t most_slots = page_bytes / granule;

} // namespace

struct slab_page {
    // The next page of its class with a free slot: a page is on its class's list exactly
    // while it has one.
    slab_page* next_with_room;
    std::uint32_t slot_bytes;
    std::uint32_t slots;
    std::uint32_t slots_taken;
    std::uint32_t first_free_word;                   // no word before this one has a free slot
    std::uint64_t taken[most_slots / bits_per_word]; // a bit per slot, set while handed out
};

namespace {

// At the start of each chunk's calloc'd block, before its first page.
struct chunk_header {
    void* previous; // the chunk made before this one, or null
};

constexpr std::size_t slots_offset = (sizeof(slab_page) + granule - 1) / granule * granule;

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

std::byte* slot_area(slab_page& page) noexcept {
    return reinterpret_cast<std::byte*>(&page) + slots_offset;
}

slab_page& page_of(const void* block) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    return *reinterpret_cast<slab_page*>(address & ~std::uintptr_t{page_bytes - 1});
}

// A new chunk's pages become the ones classes take from. False when the heap has no room
// for it, or a test said so.
bool add_chunk() noexcept {
    if (state.tests.armed && fails_now(state.tests.chunk))
        return false;
    auto* const chunk = static_cast<std::byte*>(std::calloc(1, chunk_bytes));
    if (!chunk)
        return false;
    slab_state& s = slabs();
    *reinterpret_cast<chunk_header*>(chunk) = {s.newest_chunk};
    s.newest_chunk = chunk;
    ++s.chunks;
    const auto after_header = reinterpret_cast<std::uintptr_t>(chunk + sizeof(chunk_header));
    const std::uintptr_t first_page = (after_header + page_bytes - 1) & ~(page_bytes - 1);
    s.unused_pages = chunk + (first_page - reinterpret_cast<std::uintptr_t>(chunk));
    s.chunk_end = s.unused_pages + pages_per_chunk * page_bytes;
    return true;
}

void list_with_room(slab_page& page, std::size_t size_class) noexcept {
    slab_page*& head = slabs().pages_with_room[size_class];
    page.next_with_room = head;
    head = &page;
}

// A fresh page for the class, its slots all free and poisoned; false without memory.
bool add_page(std::size_t size_class) noexcept {
    slab_state& s = slabs();
    if (s.unused_pages == s.chunk_end && !add_chunk())
        return false;
    auto& page = *reinterpret_cast<slab_page*>(s.unused_pages);
    s.unused_pages += page_bytes;
    page.slot_bytes = static_cast<std::uint32_t>((size_class + 1) * granule);
    page.slots = static_cast<std::uint32_t>((page_bytes - slots_offset) / page.slot_bytes);
    // The bits past the last slot read as taken, so that a search never stops there.
    const std::size_t last_word = page.slots / bits_per_word;
    page.taken[last_word] = ~std::uint64_t{0} << (page.slots % bits_per_word);
    std::fill(page.taken + last_word + 1, std::end(page.taken), ~std::uint64_t{0});
    make_inaccessible(slot_area(page), page_bytes - slots_offset);
    list_with_room(page, size_class);
    return true;
}

// Kept out of line, so that the common path of take saves no registers for it.
[[gnu::noinline]] void* take_from_new_page(std::size_t bytes) noexcept {
    return add_page(class_of(bytes)) ? take(bytes) : nullptr;
}

// The page's lowest free slot, marked taken; the page has one.
void* take_slot(slab_page& page) noexcept {
    for (;; ++page.first_free_word) {
        std::uint64_t& word = page.taken[page.first_free_word];
        if (~word == 0)
            continue;
        const int bit = std::countr_zero(~word);
        word |= std::uint64_t{1} << bit;
        ++page.slots_taken;
        const std::size_t slot = page.first_free_word * bits_per_word + bit;
        return slot_area(page) + slot * page.slot_bytes;
    }
}

} // namespace

void* take(std::size_t bytes) noexcept {
    slab_state& s = slabs();
    slab_page*& head = s.pages_with_room[class_of(bytes)];
    slab_page* const page = head;
    if (!page) [[unlikely]]
        return take_from_new_page(bytes);
    void* const block = take_slot(*page);
    if (page->slots_taken == page->slots)
        head = page->next_with_room;
    make_accessible(block, bytes);
    ++s.blocks_taken;
    return block;
}

void give_back(void* block) noexcept {
    slab_page& page = page_of(block);
    const auto offset = static_cast<std::size_t>(static_cast<std::byte*>(block) - slot_area(page));
    const std::size_t slot = offset / page.slot_bytes;
    page.taken[slot / bits_per_word] &= ~(std::uint64_t{1} << (slot % bits_per_word));
    const bool was_full = page.slots_taken-- == page.slots;
    page.first_free_word =
        std::min(page.first_free_word, static_cast<std::uint32_t>(slot / bits_per_word));
    if (was_full)
        list_with_room(page, class_of(page.slot_bytes));
    make_inaccessible(block, page.slot_bytes);
    --slabs().blocks_taken;
}

std::size_t slot_bytes_of(const void* block) noexcept {
    return page_of(block).slot_bytes;
}

void give_back_idle_chunks() noexcept {
    slab_state& s = slabs();
    if (s.blocks_taken != 0)
        return;
    for (void* chunk = s.newest_chunk; chunk;) {
        const chunk_header header = *static_cast<const chunk_header*>(chunk);
        make_accessible(chunk, chunk_bytes);
        std::free(chunk);
        chunk = header.previous;
    }
    s = {};
}

} // namespace rp::slab
