// The heap the side indexes take per object of an instance grown by rp_allocate, and the check
// that no index declined a lookup it should have answered during the run.
#include "model.h"
#include "suite.h"

#include "core/test_hooks.h"
#include "reposit_int/reposit_int.h"

#include <cstdio>
#include <string>

namespace rp_bench {

namespace {

// The index heap an instance of `objects` objects below its root adds, per object; measured
// before the benchmarks, while the indexes hold only the model.
double index_bytes_per_object(shape form, long objects) {
    const std::string name = unique_name("Heap");
    int status = 0;
    rp_object* root = nullptr;
    const std::size_t before = rp::test_hooks::index_heap_bytes();
    rp_new(name.c_str(), model_template, &root, &status);
    rp_object* object = nullptr;
    const long per_parent = form == shape::flat ? objects : objects / groups;
    const int parents = form == shape::flat ? 1 : groups;
    for (int g = 0; g < parents; ++g) {
        rp_object* parent = root;
        rp_object* group = root;
        if (form == shape::two_level)
            rp_allocate(name.c_str(), "Group", &parent, &group, &status);
        const char* kind = form == shape::flat ? "Item" : "Member";
        for (long i = 0; i < per_parent; ++i) {
            parent = group;
            rp_allocate(name.c_str(), kind, &parent, &object, &status);
        }
    }
    const std::size_t after = rp::test_hooks::index_heap_bytes();
    rp_delete(name.c_str(), &status);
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
    const long long declined = rp::test_hooks::index_declines();
    if (declined != 0)
        std::fprintf(stderr, "the indexes declined %lld lookups they should have answered\n",
                     declined);
    return declined == 0;
}

} // namespace rp_bench
