// SPDX-License-Identifier: Apache-2.0
// The least work any implementation must do for a transfer or an allocation: the same values
// copied into and out of the same number of heap records, or the same heap allocations, in
// a plain loop. Each runs beside its operation, named "<operation>_baseline".
#include "baselines.h"
#include "model.h"
#include "suite.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace rp_bench {

// Times plain loops over heap records kept in one flat list of pointers, five per Item with the
// object record first. A records store owns those blocks and picks out two parallel lists of
// pointers into them, which copy_values and getsize walk by index, while query follows sibling
// links between the object records. Transfers build their store before the timed loop, whereas
// allocate times the making of the records and pauses for their release. The contiguous pass does
// the filling, copying and wiping on one reused array instead, with no heap calls of its own.
constexpr int item_blocks = 5; // an Item's object record and its four attribute records

// Steps through the blocks five at a time, so the list must hold whole Items and nothing else. The
// pointers stay valid because they point at the records themselves, not into the vector.
void records::pick_values(bool arrays) {
    // Offset 0 is the object record, so scalars sit at offsets 1 and 2 and arrays at 3 and 4. For
    // the second Item, whose blocks start at 5, that means blocks 6 and 7, or 8 and 9.
    const std::size_t integer = arrays ? 3 : 1;
    integers.reserve(blocks.size() / item_blocks);
    reals.reserve(blocks.size() / item_blocks);
    for (std::size_t at = 0; at < blocks.size(); at += item_blocks) {
        integers.push_back(static_cast<value_record*>(blocks[at + integer]));
        reals.push_back(static_cast<value_record*>(blocks[at + integer + 1]));
    }
}

records::records(long count, bool arrays) {
    for (long i = 0; i < count; ++i)
        make_object(blocks, item_blocks - 1);
    pick_values(arrays);
    // Every array record starts with a buffer, so a pass that only reads has memory to copy from.
    // The destructor, or the next storing pass, releases it.
    if (arrays)
        for (std::size_t i = 0; i < integers.size(); ++i) {
            integers[i]->data = std::calloc(array_length, sizeof(int));
            reals[i]->data = std::calloc(array_length, sizeof(double));
        }
}

// Takes ownership of the blocks, which the destructor frees. They must come from malloc or calloc,
// with zeroed attribute records, since a non-null buffer link would be freed too.
records::records(std::vector<void*> items) : blocks(std::move(items)) {
    pick_values(false);
}

records::~records() {
    // Buffers go first, because the links to them lie in the records that the second loop wipes
    // and frees.
    for (std::size_t i = 0; i < integers.size(); ++i) {
        if (integers[i]->data)
            free_wiped(integers[i]->data, array_length * sizeof(int));
        if (reals[i]->data)
            free_wiped(reals[i]->data, array_length * sizeof(double));
    }
    // The size to wipe follows from the position: block 5 is an object record of 48 bytes, block 6
    // an attribute record of 40.
    for (std::size_t at = 0; at < blocks.size(); ++at)
        free_wiped(blocks[at], at % item_blocks == 0 ? object_bytes : attribute_bytes);
}

void free_wiped(void* block, std::size_t bytes) {
    std::memset(block, 0, bytes);
    // Lets the block's address escape, otherwise the compiler could drop the memset as a dead
    // store ahead of the free.
    benchmark::DoNotOptimize(block);
    std::free(block);
}

void copy_values(records& store, std::vector<int>& ints, std::vector<double>& reals, bool arrays,
                 bool storing) {
    // Counts values, not records: it advances by one per Item for scalars and by array_length for
    // arrays, so both vectors need that many elements for every Item in the store.
    std::size_t at = 0;
    for (std::size_t i = 0; i < store.integers.size(); ++i) {
        value_record* const integer = store.integers[i];
        value_record* const real = store.reals[i];
        if (!arrays && storing) {
            integer->value = ints[at];
            // The increment waits for the second copy, so both values of an Item use the same
            // index.
            real->value = reals[at++];
        } else if (!arrays) {
            ints[at] = static_cast<int>(integer->value);
            reals[at++] = real->value;
        } else if (storing) {
            std::free(integer->data);
            std::free(real->data);
            // Zero-filling would be wasted work here, as the memcpy below overwrites the whole
            // buffer.
            integer->data = std::malloc(array_length * sizeof(int));
            real->data = std::malloc(array_length * sizeof(double));
            std::memcpy(integer->data, &ints[at], array_length * sizeof(int));
            std::memcpy(real->data, &reals[at], array_length * sizeof(double));
            at += array_length;
        } else {
            std::memcpy(&ints[at], integer->data, array_length * sizeof(int));
            std::memcpy(&reals[at], real->data, array_length * sizeof(double));
            at += array_length;
        }
    }
}

bool plain_pass_over(const std::vector<std::string>& paths) {
    std::string buffer;
    for (const std::string& path : paths) {
        const std::optional<std::uint64_t> sum = plain_pass(path, buffer, [](std::string_view) {});
        // Tests whether a sum is present, not its value, so an empty file with a sum of 0 still
        // counts as read.
        if (!sum)
            return false;
        benchmark::DoNotOptimize(*sum);
    }
    return true;
}

contiguous_items::contiguous_items(long items) : items_(static_cast<std::size_t>(items)) {}

void contiguous_items::pass(const std::vector<int>& ints, const std::vector<double>& reals,
                            std::vector<int>& ints_out, std::vector<double>& reals_out) {
    static char object_name[] = "Item";
    static char attribute_names[4][5] = {"ival", "rval", "iarr", "rarr"};
    constexpr std::int32_t types[4] = {1, 3, 5, 6};
    // The first two are overwritten by the storing loop below; writing them anyway is part of the
    // cost of constructing a record.
    constexpr double unset[4] = {rp::missing_int, rp::missing_real, 0, 0};
    std::memset(static_cast<void*>(items_.data()), 0, items_.size() * sizeof(item));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        item& it = items_[i];
        it.object.tag = rp::object_tag;
        it.object.name = object_name;
        it.object.attributes = &it.attributes[0];
        // Links the Items in array order and ends the chain at the last one: with three Items, 0
        // leads to 1, 1 to 2, and 2 to null. The array keeps its size after construction, so these
        // addresses hold throughout the pass.
        it.object.next_sibling = i + 1 < items_.size() ? &items_[i + 1].object : nullptr;
        for (int a = 0; a < 4; ++a) {
            it.attributes[a].name = attribute_names[a];
            it.attributes[a].type = types[a];
            it.attributes[a].value = unset[a];
            it.attributes[a].next = a < 3 ? &it.attributes[a + 1] : nullptr;
        }
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        items_[i].attributes[0].value = ints[i];
        items_[i].attributes[1].value = reals[i];
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        ints_out[i] = static_cast<int>(items_[i].attributes[0].value);
        reals_out[i] = items_[i].attributes[1].value;
    }
    std::memset(static_cast<void*>(items_.data()), 0, items_.size() * sizeof(item));
    // Together with the clobber below, makes the final wipe observable, so it is not removed as a
    // write nobody reads.
    benchmark::DoNotOptimize(items_.data());
    benchmark::ClobberMemory();
}

void make_object(std::vector<void*>& kept, int attributes) {
    kept.push_back(std::calloc(1, object_bytes));
    for (int a = 0; a < attributes; ++a)
        kept.push_back(std::calloc(1, attribute_bytes));
}

void make_objects(std::vector<void*>& kept, shape form, long objects) {
    // Each group adds two blocks ahead of the objects, so a two-level list does not fit the stride
    // of five that a records store expects.
    if (form == shape::two_level)
        for (int g = 0; g < groups; ++g)
            make_object(kept, 1);
    for (long i = 0; i < objects; ++i)
        make_object(kept, 4);
}

namespace {

void transfer(benchmark::State& state, bool arrays, bool storing) {
    const long n = state.range(0);
    // n counts values, so the array form needs only n / array_length Items; the time per item is
    // then per value in both forms.
    records store(arrays ? n / array_length : n, arrays);
    std::vector<int> ints(static_cast<std::size_t>(n), 7);
    std::vector<double> reals(static_cast<std::size_t>(n), 0.5);
    for (auto _ : state) {
        copy_values(store, ints, reals, arrays, storing);
        benchmark::DoNotOptimize(ints.data());
        benchmark::DoNotOptimize(reals.data());
        benchmark::ClobberMemory();
    }
    per_item(state, n);
}

void allocate(benchmark::State& state, shape form) {
    const long n = state.range(0);
    for (auto _ : state) {
        std::vector<void*> kept;
        // An upper bound for both shapes, as a group takes two blocks and not five; the list
        // therefore never regrows while timed.
        kept.reserve(static_cast<std::size_t>(5 * (n + groups)));
        make_objects(kept, form, n);
        // Keeps the frees out of the measured time, leaving the allocations and the handling of
        // the list.
        state.PauseTiming();
        for (void* block : kept)
            std::free(block);
        state.ResumeTiming();
    }
    per_item(state, n);
}

// What rp_getsize must do at the least: visit the two selected attribute records of each
// Item (or Member, below its Group's record) and count what they hold.
void getsize(benchmark::State& state, shape form) {
    const long n = state.range(0);
    records store(n, false);
    // Empty for the flat shape, so the loop over groups then does nothing.
    records group_records(form == shape::two_level ? groups : 0, false);
    for (auto _ : state) {
        long counted = 0;
        for (const value_record* group : group_records.integers)
            counted += group->data == nullptr ? 0 : 1;
        // The records come zeroed, with null links, so each Item adds 2: ten Items give 20, and
        // the groups add 0.
        for (std::size_t i = 0; i < store.integers.size(); ++i)
            counted += (store.integers[i]->data == nullptr) + (store.reals[i]->data == nullptr);
        benchmark::DoNotOptimize(counted);
    }
    per_item(state, n);
}

// What rp_query must do at the least: follow the sibling links of the parent's N children,
// each object a heap record of its own, and store each one's address.
void query(benchmark::State& state, shape form) {
    const long n = state.range(0);
    // In the two-level shape the parent is a single group, holding its share of the n objects; the
    // time per item is divided by this smaller count.
    const long found = form == shape::flat ? n : n / groups;
    records store(found, false);
    const auto object_at = [&](std::size_t i) {
        return static_cast<rp_object*>(store.blocks[i * item_blocks]);
    };
    // The last child keeps the null link it got from calloc, which ends the timed walk.
    for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(found); ++i)
        object_at(i)->next_sibling = object_at(i + 1);
    std::vector<rp_object*> handles(static_cast<std::size_t>(found));
    for (auto _ : state) {
        std::size_t at = 0;
        // Starts at the first block, so there must be at least one child: n of at least 1 when
        // flat, at least groups when two-level.
        for (rp_object* child = object_at(0); child; child = child->next_sibling)
            handles[at++] = child;
        benchmark::DoNotOptimize(handles.data());
        benchmark::ClobberMemory();
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(found); ++i)
        object_at(i)->next_sibling = nullptr;
    per_item(state, found);
}

} // namespace

void register_baselines(long max_n) {
    add_benchmark("query_root_baseline", max_n, [](benchmark::State& s) { query(s, shape::flat); });
    add_benchmark("query_middle_baseline", max_n,
                  [](benchmark::State& s) { query(s, shape::two_level); });
    add_benchmark("getsize_flat_baseline", max_n,
                  [](benchmark::State& s) { getsize(s, shape::flat); });
    add_benchmark("getsize_two_level_baseline", max_n,
                  [](benchmark::State& s) { getsize(s, shape::two_level); });
    add_benchmark("allocate_flat_baseline", max_n,
                  [](benchmark::State& s) { allocate(s, shape::flat); });
    add_benchmark("allocate_two_level_baseline", max_n,
                  [](benchmark::State& s) { allocate(s, shape::two_level); });
    // The flags passed to transfer are arrays, then storing: put rows end in true, get rows in
    // false.
    add_benchmark("put_scalars_baseline", max_n,
                  [](benchmark::State& s) { transfer(s, false, true); });
    add_benchmark("get_scalars_baseline", max_n,
                  [](benchmark::State& s) { transfer(s, false, false); });
    add_benchmark("put_arrays_baseline", max_n,
                  [](benchmark::State& s) { transfer(s, true, true); });
    add_benchmark("get_arrays_baseline", max_n,
                  [](benchmark::State& s) { transfer(s, true, false); });
}

} // namespace rp_bench
