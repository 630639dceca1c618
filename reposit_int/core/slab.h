// SPDX-License-Identifier: Apache-2.0
// Small blocks from slabs: pages of one size class each, cut from large zero-filled chunks,
// every page handing out its lowest free slot first.
//
// The heap module alone calls in here, and it does the counting, charging and wiping; a slab
// only hands out and takes back space. Everything that allocates runs inside an entry point
// holding the process lock (core/lock.h), so the slabs need no lock of their own.
#pragma once

#include <array>
#include <cstddef>

namespace rp::slab {

// Blocks of up to this many bytes come from slabs, rounded up to a multiple of the granule:
// the records, names, counter cells and the side indexes' smallest tables. A granule of 8
// aligns every block for the library's records and index entries, none of which asks for
// more than 8.
inline constexpr std::size_t largest_block = 128;
inline constexpr std::size_t granule = 8;
inline constexpr std::size_t size_classes = largest_block / granule;

// Defined with the slabs: a page's header, at its start.
struct slab_page;

// The slabs' bookkeeping, plain data in the process state: zero is no chunk and no block.
struct slab_state {
    // Of each class, the pages with a free slot, each linked to the next in its header.
    std::array<slab_page*, size_classes> pages_with_room;
    void* newest_chunk;      // each chunk links to the one made before it
    std::byte* unused_pages; // the newest chunk's pages that no class has taken yet
    std::byte* chunk_end;    // and where they end
    long long chunks;        // chunks held
    long long blocks_taken;  // blocks handed out and not yet given back
};

// Whether a block of `bytes` comes from a slab.
constexpr bool serves(std::size_t bytes) noexcept {
    return bytes > 0 && bytes <= largest_block;
}

// The size class a block of `bytes` it serves comes from.
constexpr std::size_t class_of(std::size_t bytes) noexcept {
    return (bytes - 1) / granule;
}

// A zero-filled block of `bytes` (0 < bytes <= largest_block), or null when it would take a
// new chunk that the heap cannot supply.
void* take(std::size_t bytes) noexcept;

// Takes back a block that `take` gave, already wiped by its owner.
void give_back(void* block) noexcept;

// The slot size of the page that a block `take` gave lives in: the bytes of its class.
std::size_t slot_bytes_of(const void* block) noexcept;

// Gives every chunk back to the heap once no block of any of them is out; otherwise keeps
// them all, their free slots ready for reuse.
void give_back_idle_chunks() noexcept;

} // namespace rp::slab
