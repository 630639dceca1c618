// SPDX-License-Identifier: Apache-2.0
// Small blocks from slabs: pages of one size class each, cut from large zero-filled chunks,
// every page handing out its lowest free slot first.
//
// A chunk is one calloc'd block holding a run of pages aligned to their size, so that a
// block's page, and from it the block's class, slot and chunk, follow from its address. A
// page's header keeps a bit per slot, set while the slot is handed out; a chunk's counts the
// blocks it has out, so that one a delete emptied is known at once and can go back to the
// heap, its pages taken off their classes' lists first. Taking the lowest free slot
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

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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
constexpr std::size_t bits_per_word = 64;
constexpr std::size_t most_slots = page_bytes / granule;

} // namespace

// At the start of each chunk's calloc'd block, before its first page.
struct slab_chunk {
    slab_chunk* previous; // the chunk made before this one, or null
    slab_chunk* next;     // the one made after it, or null
    long long blocks_taken;
    bool going; // marked while idle chunks are given back
};

namespace {

// The header, then one page more than the chunk's pages, so that they can start at an
// aligned address after it and still end inside the block: the first page starts less than a
// page after the header's end. Every byte of every page, up to the last system page that
// empty pages give back, lies in the block.
constexpr std::size_t chunk_bytes = sizeof(slab_chunk) + (pages_per_chunk + 1) * page_bytes;

} // namespace

struct slab_page {
    // The next page of its class with a free slot: a page is on its class's list exactly
    // while it has one.
    slab_page* next_with_room;
    slab_chunk* chunk;
    std::uint32_t slot_bytes;
    std::uint32_t slots;
    std::uint32_t slots_taken;
    std::uint32_t first_free_word; // no word before this one has a free slot
    // With no slot taken: its slots' memory went back to the system (or was never touched).
    bool dropped;
    std::uint64_t taken[most_slots / bits_per_word]; // a bit per slot, set while handed out
};

namespace {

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

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
// Maps the chunk's memory in one call rather than a page fault at each first touch: every
// page of a chunk is soon written. Where the system cannot, the first touches map it.
void populate(std::byte* chunk, std::size_t bytes) noexcept {
    const long system_page = sysconf(_SC_PAGESIZE);
    if (system_page <= 0)
        return;
    const auto page = static_cast<std::uintptr_t>(system_page);
    const auto first = (reinterpret_cast<std::uintptr_t>(chunk) + page - 1) & ~(page - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(chunk) + bytes) & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}
#else
void populate(std::byte*, std::size_t) noexcept {}
#endif

// A new chunk's pages become the ones classes take from. False when the heap has no room
// for it, or a test said so.
bool add_chunk() noexcept {
    if (state.tests.armed && fails_now(state.tests.chunk))
        return false;
    auto* const chunk = static_cast<std::byte*>(std::calloc(1, chunk_bytes));
    if (!chunk)
        return false;
    slab_state& s = slabs();
    auto* const header = reinterpret_cast<slab_chunk*>(chunk);
    *header = {s.newest_chunk, nullptr, 0, false};
    if (s.newest_chunk)
        s.newest_chunk->next = header;
    s.newest_chunk = header;
    ++s.chunks;
    ++s.idle_chunks;
    const auto after_header = reinterpret_cast<std::uintptr_t>(chunk + sizeof(slab_chunk));
    const std::uintptr_t first_page = (after_header + page_bytes - 1) & ~(page_bytes - 1);
    s.unused_pages = chunk + (first_page - reinterpret_cast<std::uintptr_t>(chunk));
    s.chunk_end = s.unused_pages + pages_per_chunk * page_bytes;
    populate(chunk, chunk_bytes);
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
    page.chunk = s.newest_chunk;
    page.dropped = true; // untouched: nothing to give back yet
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
    page->dropped = false;
    void* const block = take_slot(*page);
    if (page->slots_taken == page->slots)
        head = page->next_with_room;
    if (page->chunk->blocks_taken++ == 0)
        --s.idle_chunks;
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
    slab_state& s = slabs();
    if (page.slots_taken == 0)
        ++s.pages_emptied;
    if (--page.chunk->blocks_taken == 0)
        ++s.idle_chunks;
    --s.blocks_taken;
}

std::size_t slot_bytes_of(const void* block) noexcept {
    return page_of(block).slot_bytes;
}

namespace {

void free_chunk(slab_chunk* chunk) noexcept {
    make_accessible(chunk, chunk_bytes);
    std::free(chunk);
}

// Takes the pages of chunks marked going off their classes' lists; all their pages are
// there, since an idle chunk's pages are empty and the newest chunk, whose uncut pages are on
// no list, never goes while a block is out.
void unlist_going_pages() noexcept {
    for (slab_page*& head : slabs().pages_with_room)
        for (slab_page** link = &head; *link;) {
            if ((*link)->chunk->going)
                *link = (*link)->next_with_room;
            else
                link = &(*link)->next_with_room;
        }
}

// Every chunk with no block out goes, but the newest, while a block is out; true when one
// went.
bool give_back_idle_chunks() noexcept {
    slab_state& s = slabs();
    const long long keep = s.newest_chunk->blocks_taken == 0 ? 1 : 0;
    if (s.idle_chunks <= keep)
        return false;
    for (slab_chunk* chunk = s.newest_chunk->previous; chunk; chunk = chunk->previous)
        chunk->going = chunk->blocks_taken == 0;
    unlist_going_pages();
    for (slab_chunk* chunk = s.newest_chunk->previous; chunk;) {
        slab_chunk* const previous = chunk->previous;
        if (chunk->going) {
            chunk->next->previous = previous;
            if (previous)
                previous->next = chunk->next;
            free_chunk(chunk);
            --s.chunks;
            --s.idle_chunks;
        }
        chunk = previous;
    }
    return true;
}

#if defined(__linux__)
// Pages emptied, a megabyte, after which the empty pages' memory goes back to the system.
constexpr long long pages_emptied_for_drop = 16;

// The empty pages' slots, from the first system page after the header on, go back to the
// system: the range stays the process's and reads as zeros when touched again.
void drop_empty_pages() noexcept {
    slab_state& s = slabs();
    if (s.pages_emptied < pages_emptied_for_drop)
        return;
    s.pages_emptied = 0;
    const long system_page = sysconf(_SC_PAGESIZE);
    if (system_page <= 0 || static_cast<std::size_t>(system_page) >= page_bytes / 2 ||
        sizeof(slab_page) > static_cast<std::size_t>(system_page))
        return;
    const auto header_bytes = static_cast<std::size_t>(system_page);
    for (slab_page* head : s.pages_with_room)
        for (slab_page* page = head; page; page = page->next_with_room) {
            if (page->slots_taken != 0 || page->dropped)
                continue;
            std::byte* const slots = reinterpret_cast<std::byte*>(page) + header_bytes;
            if (madvise(slots, page_bytes - header_bytes, MADV_DONTNEED) != 0)
                continue;
            page->dropped = true;
        }
}
#else
// Elsewhere no system call drops a range's memory and promises zeros after it: whole chunks
// go, and empty pages stay until theirs does.
void drop_empty_pages() noexcept {}
#endif

} // namespace

bool give_back_emptied() noexcept {
    slab_state& s = slabs();
    if (s.blocks_taken == 0) {
        const bool any = s.chunks != 0;
        for (slab_chunk* chunk = s.newest_chunk; chunk;) {
            slab_chunk* const previous = chunk->previous;
            free_chunk(chunk);
            chunk = previous;
        }
        s = {};
        return any;
    }
    const bool went = give_back_idle_chunks();
    drop_empty_pages();
    return went;
}

} // namespace rp::slab
