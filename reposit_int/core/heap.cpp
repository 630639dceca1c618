// The general-purpose heap: one record or buffer at a time, wiped before it goes back.
#include "core/heap.h"

#include "core/names.h"

#include <cstring>

namespace rp::heap {

namespace {
long long live = 0;
} // namespace

void* obtain(std::size_t bytes) noexcept {
    if (bytes == 0)
        return nullptr;
    void* block = std::calloc(1, bytes);
    if (block)
        ++live;
    return block;
}

void release_unwiped(void* block) noexcept {
    if (!block)
        return;
    --live;
    std::free(block);
}

long long live_blocks() noexcept {
    return live;
}

void wipe(void* block, std::size_t bytes) noexcept {
    if (!block || bytes == 0)
        return;
    std::memset(block, 0, bytes);
    // The compiler must assume the zeros are read, so the store before free stays.
    asm volatile("" : : "r"(block) : "memory");
}

void release(void* block, std::size_t bytes) noexcept {
    if (!block)
        return;
    wipe(block, bytes);
    release_unwiped(block);
}

char* copy_name(std::string_view name) noexcept {
    const std::string_view text = as_name(name);
    auto* copy = static_cast<char*>(obtain(text.size() + 1));
    if (!copy)
        std::abort();
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size());
    return copy;
}

void release_name(char* name) noexcept {
    if (name)
        release(name, std::strlen(name) + 1);
}

} // namespace rp::heap
