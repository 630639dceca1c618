// SPDX-License-Identifier: Apache-2.0
// The library's one allocator: every block comes from here zero-filled and charged to the
// current memory counter for what it costs, and goes back wiped and un-charged in one call.
#include "core/heap.h"

#include "core/names.h"
#include "core/portability.h"
#include "core/slab.h"
#include "core/state.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__) || defined(_WIN32)
#include <malloc.h>
#endif

namespace rp::heap {

namespace {

// Blocks the C heap got back since it last returned its free memory, beyond which it is asked
// again: a delete that frees less leaves it be, since asking walks the heap's free lists.
constexpr unsigned long long trim_after_bytes = 1ull << 20;

// The C heap's free memory back to the system. glibc keeps what a free leaves below its top
// and, once a large block was freed, serves later large blocks from the heap instead of
// mapping them, so without this a process stays at its largest model's size; malloc_trim
// gives back every free page, within the heap too. On Windows, blocks larger than the heap's
// own threshold (about a megabyte, which a chunk exceeds) go back to the system when freed,
// and _heapmin has the runtime's heap decommit its free ranges; what the low-fragmentation
// heap holds for small blocks stays with it. Elsewhere the heap is left as it is.
void return_free_memory() noexcept {
    state.heap.returned_since_trim = 0;
#if defined(__GLIBC__)
    malloc_trim(0);
#elif defined(_WIN32)
    _heapmin();
#endif
}

// A zero-filled block charged `cost`, or null; nothing counted as a shortage. Small blocks
// come from the slabs, the rest straight from the C heap; either way each block counts once,
// and a slab that needs a chunk the heap cannot give fails like calloc.
void* take(std::size_t bytes, std::int64_t cost) noexcept {
    if (bytes == 0 || refused_by_test())
        return nullptr;
    void* const block = slab::serves(bytes) ? slab::take(bytes) : std::calloc(1, bytes);
    if (!block)
        return nullptr;
    ++state.heap.live_blocks;
    assert(cost == 0 || memory::current()); // every charged block goes to a definition
    memory::charge(cost);
    return block;
}

} // namespace

bool refused_by_test() noexcept {
    if (!state.tests.armed) [[likely]]
        return false;
    return fails_now(state.tests.allocation);
}

long long shortages() noexcept {
    return state.heap.shortages;
}

void* obtain(std::size_t bytes, std::int64_t cost) noexcept {
    void* const block = take(bytes, cost);
    if (!block && bytes > 0)
        ++state.heap.shortages;
    return block;
}

void* obtain_for_index(std::size_t bytes) noexcept {
    if (state.tests.armed && fails_now(state.tests.index_allocation)) [[unlikely]]
        return nullptr;
    void* const block = take(bytes, 0);
    state.heap.index_blocks += block ? 1 : 0;
    return block;
}

void release_for_index(void* block, std::size_t bytes) noexcept {
    state.heap.index_blocks -= block ? 1 : 0;
    release(block, bytes, 0);
}

void release(void* block, std::size_t bytes, std::int64_t cost) noexcept {
    if (!block)
        return;
    // The size the caller names must be the one the block was obtained for: the slabs find
    // the slot by address, but the wipe and the charge go by that size.
    assert(!slab::serves(bytes) ||
           slab::slot_bytes_of(block) == (slab::class_of(bytes) + 1) * slab::granule);
    assert(cost == 0 || memory::current());
    wipe(block, bytes);
    --state.heap.live_blocks;
    if (slab::serves(bytes)) {
        slab::give_back(block);
    } else {
        std::free(block);
        state.heap.returned_since_trim += bytes;
    }
    memory::take_back(cost);
}

void give_back_emptied() noexcept {
    if (slab::give_back_emptied() || state.heap.returned_since_trim >= trim_after_bytes)
        return_free_memory();
}

void give_back_idle_chunks() noexcept {
    slab::give_back_emptied();
    return_free_memory();
}

void wipe(void* block, std::size_t bytes) noexcept {
    if (!block || bytes == 0)
        return;
    std::memset(block, 0, bytes);
    keep_stores(block);
}

namespace {
std::int64_t cost_of(std::size_t bytes, name_charge charge) noexcept {
    return charge == name_charge::current ? static_cast<std::int64_t>(bytes) : 0;
}
} // namespace

char* copy_name(std::string_view name, name_charge charge) noexcept {
    const std::string_view text = as_name(name);
    const std::size_t bytes = text.size() + 1;
    auto* copy = static_cast<char*>(obtain(bytes, cost_of(bytes, charge)));
    if (copy && !text.empty())
        std::memcpy(copy, text.data(), text.size());
    return copy;
}

void release_name(char* name, name_charge charge) noexcept {
    if (!name)
        return;
    const std::size_t bytes = std::strlen(name) + 1;
    release(name, bytes, cost_of(bytes, charge));
}

scratch_text::scratch_text(std::size_t length) noexcept
    : text_(static_cast<char*>(obtain_uncharged(length + 1))), length_(text_ ? length : 0) {}

scratch_text::scratch_text(std::initializer_list<std::string_view> pieces) noexcept
    : text_(nullptr), length_(0) {
    for (const std::string_view piece : pieces)
        length_ += piece.size();
    text_ = static_cast<char*>(obtain_uncharged(length_ + 1));
    if (!text_) {
        length_ = 0;
        return;
    }
    char* at = text_;
    for (const std::string_view piece : pieces)
        if (!piece.empty()) {
            std::memcpy(at, piece.data(), piece.size());
            at += piece.size();
        }
}

} // namespace rp::heap
