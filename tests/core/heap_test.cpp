// SPDX-License-Identifier: Apache-2.0
// The heap's small blocks from slabs: zero-filled on every hand-out, reused once given back,
// a chunk the heap cannot give failing like any allocation, the chunks a delete emptied back
// to the C heap, and every chunk back at rp_close.
#include "core/consistency.h"
#include "core/heap.h"
#include "core/memory.h"
#include "core/state.h"
#include "core/test_hooks.h"
#include "index/indexes.h"
#include "index/tree_index.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"
#include "support/index_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define RP_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RP_TEST_ASAN 1
#endif
#endif
#if defined(RP_TEST_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

bool all_zero(const void* block, std::size_t bytes) {
    const auto* const first = static_cast<const unsigned char*>(block);
    return std::all_of(first, first + bytes, [](unsigned char byte) { return byte == 0; });
}

// A template T of a root R with children A (holding B) and the attributes they need, so that
// instances made and grown through the entry points take many small blocks.
std::string template_file() {
    const std::string path = rp_test::scratch_path("template.def");
    rp_test::write_file(path, "Template T\n"
                              "  Object R\n"
                              "    Integer id\n"
                              "    Object A\n"
                              "      Real weight\n"
                              "      String label\n"
                              "      Object B\n"
                              "        Intarray values\n"
                              "      EndObject\n"
                              "    EndObject\n"
                              "  EndObject\n"
                              "EndTemplate\n");
    return path;
}

// A definition file of `count` instances of T named <prefix><n>, each with two A and a B.
std::string instances_file(const std::string& prefix, int count) {
    std::string text;
    for (int n = 0; n < count; ++n)
        text += "Instance " + prefix + std::to_string(n) +
                "\n  Object R\n    Object A\n      Object B\n      EndObject\n    EndObject\n"
                "    Object A\n    EndObject\n  EndObject\nEndInstance\n";
    const std::string path = rp_test::scratch_path(prefix + ".def");
    rp_test::write_file(path, text);
    return path;
}

int read_definitions(const std::string& path) {
    int status = -1;
    rp_read("", path.c_str(), &status);
    return status;
}

void start() {
    int status = -1;
    rp_initialize(rp_test::scratch_path("messages.txt").c_str(), &status);
    ASSERT_EQ(status, 0);
}

// Blocks of sizes that share a slot, and of sizes on either side of the slabs' largest:
// whatever the first held, the second starts zero-filled, also where it reaches further.
TEST(Heap, EveryBlockIsZeroFilledAfterAnotherWasGivenBack) {
    const struct {
        std::size_t first, second;
    } cases[] = {{1, 8},   {4, 8},     {8, 8},     {9, 16},     {17, 24},   {40, 40},
                 {57, 64}, {121, 128}, {128, 128}, {129, 129},  {64, 200},  {4096, 4096},
                 {8, 4},   {24, 17},   {200, 64},  {1000, 100}, {100, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        void* const first = rp::heap::obtain_uncharged(c.first);
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(all_zero(first, c.first));
        std::memset(first, 0xA5, c.first);
        rp::heap::release_uncharged(first, c.first);
        void* const second = rp::heap::obtain_uncharged(c.second);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(all_zero(second, c.second));
        rp::heap::release_uncharged(second, c.second);
    }
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
}

// Blocks given back are handed out again lowest address first, whatever order they came back
// in: what is built after a delete lies in memory in the order it was built.
TEST(Heap, BlocksGivenBackAreHandedOutAgainInAddressOrder) {
    constexpr std::size_t count = 3000, bytes = 48; // more than a page holds
    std::vector<void*> blocks(count);
    for (void*& block : blocks)
        ASSERT_NE(block = rp::heap::obtain_uncharged(bytes), nullptr);
    for (std::size_t n = 0; n < count; ++n) // in a scattered order
        rp::heap::release_uncharged(blocks[n * 7 % count], bytes);
    std::vector<void*> again(count);
    for (void*& block : again)
        ASSERT_NE(block = rp::heap::obtain_uncharged(bytes), nullptr);
    // Ascending but for a step back where one page's free slots end and another's begin.
    std::size_t steps_back = 0;
    for (std::size_t n = 1; n < count; ++n)
        steps_back += again[n] < again[n - 1];
    EXPECT_LT(steps_back, count / 100);
    std::sort(blocks.begin(), blocks.end());
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, blocks) << "the same blocks serve again";
    for (void* block : again)
        rp::heap::release_uncharged(block, bytes);
}

// A program that reads instances, deletes them and makes new ones, over and over, runs in the
// memory of its first round: the blocks it gives back, or the chunks the C heap got back,
// serve the next round, which reaches the chunks of the first at its largest.
TEST(Heap, RoundsOfReadDeleteAndNewReuseTheBlocksGivenBack) {
    start();
    ASSERT_EQ(read_definitions(template_file()), 0);
    constexpr int count = 2000;
    std::vector<long long> chunks, blocks;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string read = "read" + std::to_string(round) + "_";
        ASSERT_EQ(read_definitions(instances_file(read, count)), 0);
        int status = -1;
        for (int n = 0; n < count; ++n) {
            const std::string made = "made" + std::to_string(n);
            rp_object* root = nullptr;
            rp_new(made.c_str(), "T", &root, &status);
            ASSERT_EQ(status, 0);
            rp_object* a = nullptr;
            rp_allocate(made.c_str(), "A", &root, &a, &status);
            ASSERT_EQ(status, 0);
            rp_object* b = nullptr;
            rp_allocate(made.c_str(), "B", &a, &b, &status);
            ASSERT_EQ(status, 0);
        }
        chunks.push_back(rp::test_hooks::slab_chunks());
        for (int n = 0; n < count; ++n) {
            rp_delete((read + std::to_string(n)).c_str(), &status);
            ASSERT_EQ(status, 0);
            rp_delete(("made" + std::to_string(n)).c_str(), &status);
            ASSERT_EQ(status, 0);
        }
        blocks.push_back(rp::test_hooks::live_blocks());
    }
    EXPECT_GT(chunks.front(), 1) << "a round is meant to fill more than one chunk";
    EXPECT_EQ(chunks.back(), chunks.front());
    // What each round keeps is the path of the file it read, in a record and a name.
    EXPECT_EQ(blocks.back(), blocks.front() + 2 * 3);
    rp_close();
}

// A file of one instance of T with `count` A objects, each holding a B.
std::string large_instance_file(const std::string& name, int count) {
    std::string text = "Instance " + name + "\n  Object R\n";
    for (int n = 0; n < count; ++n)
        text += "    Object A\n      Real weight\n      Object B\n      EndObject\n    EndObject\n";
    text += "  EndObject\nEndInstance\n";
    const std::string path = rp_test::scratch_path(name + ".def");
    rp_test::write_file(path, text);
    return path;
}

// A delete gives the C heap back every chunk it emptied but the newest, whose room serves the
// next blocks, in every round; the instances beside it, and the next one read, are whole.
TEST(Heap, ALargeDeleteGivesBackTheChunksItEmptied) {
    start();
    ASSERT_EQ(read_definitions(template_file()), 0);
    ASSERT_EQ(read_definitions(instances_file("kept", 3)), 0);
    const long long before = rp::test_hooks::slab_chunks();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = "big" + std::to_string(round);
        const auto record_blocks = [] {
            return rp::test_hooks::live_blocks() - rp::test_hooks::index_blocks();
        };
        const long long blocks = record_blocks();
        ASSERT_EQ(read_definitions(large_instance_file(name, 40000)), 0);
        EXPECT_GT(rp::test_hooks::slab_chunks(), before + 5) << "meant to fill many chunks";
        int status = -1;
        rp_delete(name.c_str(), &status);
        ASSERT_EQ(status, 0);
        EXPECT_LE(rp::test_hooks::slab_chunks(), before + 1);
        // What stays is the file's path, in a record and a name (and what the indexes keep
        // about the template until it goes).
        EXPECT_EQ(record_blocks(), blocks + 2);
        EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
        rp_object* root = nullptr;
        rp_find("kept2", &root, &status);
        ASSERT_NE(root, nullptr);
        int found = 0;
        rp_object* a[2] = {};
        rp_query("kept2", "A", &root, 2, a, &found, &status);
        EXPECT_EQ(found, 2);
    }
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
    EXPECT_EQ(rp::test_hooks::slab_chunks(), 0);
}

// A small instance made and dropped over and over keeps its chunk: no chunk comes and goes.
TEST(Heap, ASmallInstanceMadeAndDroppedKeepsItsChunk) {
    start();
    ASSERT_EQ(read_definitions(template_file()), 0);
    const long long chunks = rp::test_hooks::slab_chunks();
    for (int n = 0; n < 200; ++n) {
        int status = -1;
        rp_object* root = nullptr;
        rp_new("small", "T", &root, &status);
        ASSERT_EQ(status, 0);
        rp_object* a = nullptr;
        rp_allocate("small", "A", &root, &a, &status);
        ASSERT_EQ(status, 0);
        rp_delete("small", &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(rp::test_hooks::slab_chunks(), chunks);
    }
    rp_close();
}

TEST(Heap, CloseGivesBackEveryChunkOnceNoBlockIsOut) {
    start();
    ASSERT_EQ(read_definitions(template_file()), 0);
    ASSERT_EQ(read_definitions(instances_file("I", 50)), 0);
    EXPECT_GT(rp::test_hooks::slab_chunks(), 0);
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
    EXPECT_EQ(rp::test_hooks::slab_chunks(), 0);

    // A block still out keeps its chunk, and it stays usable, until a later rp_close.
    auto* const held = static_cast<char*>(rp::heap::obtain_uncharged(32));
    ASSERT_NE(held, nullptr);
    rp_close();
    EXPECT_EQ(rp::test_hooks::slab_chunks(), 1);
    std::memset(held, 1, 32);
    rp::heap::release_uncharged(held, 32);
    rp_close();
    EXPECT_EQ(rp::test_hooks::slab_chunks(), 0);
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
}

// A chunk the heap cannot give fails the block that needed it, as when calloc finds none: a
// shortage outside the indexes, a declined index block inside them, nothing counted or kept.
TEST(Heap, AChunkTheHeapCannotGiveFailsTheBlockThatNeedsIt) {
    const struct {
        const char* what;
        void* (*obtain)(std::size_t);
        void (*release)(void*, std::size_t);
        long long shortage;
    } cases[] = {
        {"charged", rp::heap::obtain_charged, rp::heap::release_charged, 1},
        {"uncharged", rp::heap::obtain_uncharged, rp::heap::release_uncharged, 1},
        {"index", rp::heap::obtain_for_index, rp::heap::release_uncharged, 0},
    };
    std::int32_t counter = 0; // a charged block goes to a definition's counter
    const rp::memory::current_in_scope charged(&counter);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rp::test_hooks::fail_slab_chunk(1);
        const long long shortages = rp::heap::shortages();
        EXPECT_EQ(c.obtain(40), nullptr);
        EXPECT_EQ(rp::heap::shortages(), shortages + c.shortage);
        EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
        EXPECT_EQ(rp::test_hooks::slab_chunks(), 0);
        // Only the slabs wanted a chunk: a larger block still comes.
        rp::test_hooks::fail_slab_chunk(1);
        void* const large = c.obtain(4096);
        EXPECT_NE(large, nullptr);
        c.release(large, 4096);
        rp::test_hooks::fail_slab_chunk(0);
    }
}

// Gives every size class but that of `bytes` room for `room` blocks more: a page keeps its
// class once it has one, and the blocks given back leave their slots free on it.
void make_room_outside_the_class_of(std::size_t bytes, std::size_t room) {
    std::vector<void*> blocks(room);
    for (std::size_t c = 0; c < rp::slab::size_classes; ++c) {
        const std::size_t size = (c + 1) * rp::slab::granule;
        if (rp::slab::class_of(size) == rp::slab::class_of(bytes))
            continue;
        for (void*& block : blocks)
            ASSERT_NE(block = rp::heap::obtain_uncharged(size), nullptr);
        for (void* block : blocks)
            rp::heap::release_uncharged(block, size);
    }
}

// Takes every free slot of the class of `bytes`, and the pages of the newest chunk that no
// class has taken yet, for itself: the next block of that class is the one to need a chunk.
class last_room_of_a_class {
  public:
    explicit last_room_of_a_class(std::size_t bytes) : bytes_(bytes) {
        const rp::slab::slab_state& slabs = rp::state.heap.slabs;
        while (slabs.pages_with_room[rp::slab::class_of(bytes)] ||
               slabs.unused_pages != slabs.chunk_end) {
            void* const block = rp::heap::obtain_uncharged(bytes);
            if (!block)
                break;
            held_.push_back(block);
        }
    }
    last_room_of_a_class(const last_room_of_a_class&) = delete;
    last_room_of_a_class& operator=(const last_room_of_a_class&) = delete;
    ~last_room_of_a_class() {
        for (void* block : held_)
            rp::heap::release_uncharged(block, bytes_);
    }

  private:
    std::size_t bytes_;
    std::vector<void*> held_;
};

// The objects of kind `kind` under `parent` in instance `name`, as rp_query finds them.
std::vector<rp_object*> queried(const std::string& name, const char* kind, rp_object* parent) {
    rp_object* objects[4];
    int found = 0, status = -1;
    rp_query(name.c_str(), kind, &parent, 4, objects, &found, &status);
    EXPECT_EQ(status, 0) << name << " " << kind;
    return {objects, objects + found};
}

// What the lookups of the entry points give for the instances <prefix>0, <prefix>1, ...:
// each one's root, its A objects and the B under each of them.
std::vector<rp_object*> looked_up(const std::string& prefix, int count) {
    std::vector<rp_object*> found;
    for (int n = 0; n < count; ++n) {
        const std::string name = prefix + std::to_string(n);
        int status = -1;
        rp_object* root = nullptr;
        rp_find(name.c_str(), &root, &status);
        found.push_back(root);
        for (rp_object* a : queried(name, "A", root)) {
            found.push_back(a);
            for (rp_object* b : queried(name, "B", a))
                found.push_back(b);
        }
    }
    return found;
}

// Through the entry points, a chunk that cannot be had is reported or absorbed as any failed
// allocation is. Where the first block to need a chunk is one of the indexes', the indexes
// lose it, are dropped, and the read goes on: the records find room in the pages their
// classes hold, the indexes are made anew at the next call and answer as a walk does. With
// every chunk failing a record finds none at last, and the read reports it. Either way the
// repository stays sound and rp_close releases it all.
TEST(Heap, AReadThatFindsNoChunkReportsItOrTheIndexesAbsorbIt) {
    // Every tree kept, however small: each instance read asks for the record of its tree.
    // No record of the repository's own is of its size class, so that with the room of that
    // class held the tree's record is what asks for a chunk; a record that came to share the
    // class would ask first, and the read would report.
    rp::test_hooks::keep_trees_from(1);
    constexpr std::size_t tree_record = sizeof(rp::index::tree_info);
    start();
    ASSERT_EQ(read_definitions(template_file()), 0);
    const struct {
        const char* what;
        void (*fail)(long long);
        int count;
        bool reported;
    } cases[] = {
        {"absorbed", rp::test_hooks::fail_slab_chunk, 100, false},
        {"reported", rp::test_hooks::fail_slab_chunks_from, 5000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string prefix = std::string(c.what) + "_";
        const std::string instances = instances_file(prefix, c.count);
        ASSERT_NE(rp::slab::class_of(instances.size() + 1), rp::slab::class_of(tree_record))
            << "the file's path would take a block of the class held";
        const rp_test::index_report before = rp_test::indexes_now();
        std::optional<last_room_of_a_class> held;
        if (!c.reported) { // more room than the read's records take of any class
            make_room_outside_the_class_of(tree_record, 16 * static_cast<std::size_t>(c.count));
            held.emplace(tree_record);
        }
        c.fail(1);
        const int status = read_definitions(instances);
        EXPECT_EQ(rp::state.tests.chunk.countdown, 0) << "the read asked for a chunk";
        rp::test_hooks::fail_slab_chunk(0);
        held.reset();
        if (c.reported) {
            EXPECT_EQ(status, RP_STATUS_NO_MEMORY);
        } else {
            EXPECT_EQ(status, 0);
            const rp_test::index_report after_read = rp_test::indexes_now();
            EXPECT_EQ(after_read.in_use, 0);
            EXPECT_EQ(after_read.dropped, before.dropped + 1);
            EXPECT_EQ(after_read.rebuilt, before.rebuilt);
            rp_object* root = nullptr;
            int find_status = -1;
            rp_find((prefix + "0").c_str(), &root, &find_status);
            const rp_test::index_report next_call = rp_test::indexes_now();
            EXPECT_EQ(next_call.in_use, 1);
            EXPECT_EQ(next_call.dropped, before.dropped + 1);
            EXPECT_EQ(next_call.rebuilt, before.rebuilt + 1);
            rp::test_hooks::clear_index_declines();
            const std::vector<rp_object*> indexed = looked_up(prefix, c.count);
            EXPECT_EQ(rp::test_hooks::index_declines(), 0) << "a lookup walked";
            EXPECT_EQ(indexed.size(), 4 * static_cast<std::size_t>(c.count));
            rp::test_hooks::set_indexes_enabled(false);
            EXPECT_EQ(looked_up(prefix, c.count), indexed);
            rp::test_hooks::set_indexes_enabled(true);
        }
        EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    }
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
    EXPECT_EQ(rp::test_hooks::slab_chunks(), 0);
}

#if defined(RP_TEST_ASAN)
// A given-back block, and the part of a block beyond the bytes asked for, are poisoned, so
// that the sanitizer reports a use after release or an overrun into the next block.
TEST(Heap, SanitizerSeesOnlyTheBlocksHandedOut) {
    for (const std::size_t bytes : {4, 8, 20, 64, 100, 128}) {
        SCOPED_TRACE(bytes);
        auto* const block = static_cast<char*>(rp::heap::obtain_uncharged(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(__asan_region_is_poisoned(block, bytes), nullptr);
        const std::size_t slot = (bytes + 7) / 8 * 8;
        if (slot > bytes) {
            EXPECT_TRUE(__asan_address_is_poisoned(block + bytes));
        }
        rp::heap::release_uncharged(block, bytes);
        for (std::size_t at = 0; at < bytes; ++at)
            ASSERT_TRUE(__asan_address_is_poisoned(block + at)) << at;
    }
}

TEST(HeapDeathTest, ReadingAReleasedRecordIsReported) {
    std::int32_t counter = 0; // a charged block goes to a definition's counter
    const rp::memory::current_in_scope charged(&counter);
    auto* const object = rp::heap::obtain_record<rp_object>();
    ASSERT_NE(object, nullptr);
    rp::heap::release_record(object);
    EXPECT_DEATH(static_cast<void>(*static_cast<volatile std::int32_t*>(&object->tag)),
                 "use-after-poison");
}
#endif

} // namespace
