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

// Defined with the slabs: a page's header, at its start, and a chunk's, at its start.
struct slab_page;
struct slab_chunk;

// The slabs' bookkeeping, plain data in the process state: zero is no chunk and no block.
struct slab_state {
    // Of each class, the pages with a free slot, each linked to the next in its header.
    std::array<slab_page*, size_classes> pages_with_room;
    slab_chunk* newest_chunk; // each chunk links to the ones made before and after it
    std::byte* unused_pages;  // the newest chunk's pages that no class has taken yet
    std::byte* chunk_end;     // and where they end
    long long chunks;         // chunks held
    long long idle_chunks;    // of them, chunks with no block out
    long long pages_emptied;  // times a page's last block came back, since empty pages last went
    long long blocks_taken;   // blocks handed out and not yet given back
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

// Gives back to the heap every chunk with no block out but the newest, whose free slots and
// uncut pages serve the next blocks, so that a program that makes and drops a small instance
// over and over does not take and give a chunk each time; and the newest too once no block
// of any chunk is out. Then, where the system lets a process drop the memory of a range it
// keeps (Linux), the empty pages of the chunks that stay give theirs back, once a megabyte
// of pages was emptied since they last did (a small instance made and dropped empties a page
// or two each time); they read as zeros when next used, as free slots must. True when a
// chunk went. Costs nothing while neither has happened; otherwise a walk over the pages with
// room.
bool give_back_emptied() noexcept;

} // namespace rp::slab
