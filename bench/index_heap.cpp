// SPDX-License-Identifier: Apache-2.0
// The heap the side indexes take per object of an instance grown by rp_allocate, and the check
// that no index declined a lookup it should have answered during the run.
#include "instance.h"
#include "model.h"
#include "suite.h"

#include "core/test_hooks.h"

#include <cstdio>
#include <string>

namespace rp_bench {

namespace {

// The index heap an instance of `objects` objects below its root adds, per object; measured
// before the benchmarks, while the indexes hold only the model.
double index_bytes_per_object(shape form, long objects) {
    const std::size_t before = rp::test_hooks::index_heap_bytes();
    built_instance instance = new_instance("Heap");
    grow(instance, form, objects);
    const std::size_t after = rp::test_hooks::index_heap_bytes();
    delete_instance(instance.name);
    return static_cast<double>(after - before) / static_cast<double>(objects);
}

} // namespace

std::string measure_index_heap(long objects) {
    // One shape only: the tables it grows stay grown, so a second one would find them ready.
    char line[128];
    std::snprintf(line, sizeof line,
                  "index heap per object of a flat instance at N = %ld: %.1f bytes", objects,
                  index_bytes_per_object(shape::flat, objects));
    return line;
}

bool no_index_declined() {
    // Declines for want of memory come only from the rows that make an index block fail.
    const long long declined = rp::test_hooks::index_declines() -
                               rp::test_hooks::index_declines(rp::decline_reason::no_memory);
    if (declined != 0)
        std::fprintf(stderr, "the indexes declined %lld lookups they should have answered\n",
                     declined);
    return declined == 0;
}

} // namespace rp_bench
