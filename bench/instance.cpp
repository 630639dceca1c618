// SPDX-License-Identifier: Apache-2.0
// Instances of the model grown by rp_allocate, and the caller's arrays of their transfers.
#include "instance.h"

#include "suite.h"

namespace rp_bench {

// The name is made unique before `rp_new` sees it, and `rp_new` fills in the root handle. `groups`
// stays empty until `grow` adds a two-level shape.
built_instance new_instance(const char* stem) {
    built_instance instance{unique_name(stem), nullptr, {}};
    int status = 0;
    rp_new(instance.name.c_str(), model_template, &instance.root, &status);
    expect(status, "rp_new");
    return instance;
}

// In the two-level shape the Groups come on top of `objects`, and the division drops a remainder:
// 2500 objects give 1000 Groups of 2 Members, 2000 in all, and fewer than 1000 objects give no
// Members. That shape needs an instance not grown before, since the Member loop runs over whatever
// `groups` already holds.
void grow(built_instance& instance, shape form, long objects) {
    int status = 0;
    rp_object* parent = instance.root;
    rp_object* object = nullptr;
    if (form == shape::flat) {
        for (long i = 0; i < objects; ++i)
            rp_allocate(instance.name.c_str(), "Item", &parent, &object, &status);
        return;
    }
    for (int g = 0; g < groups; ++g) {
        parent = instance.root;
        rp_allocate(instance.name.c_str(), "Group", &parent, &object, &status);
        instance.groups.push_back(object);
    }
    for (rp_object* group : instance.groups)
        for (long m = 0; m < objects / groups; ++m) {
            parent = group;
            rp_allocate(instance.name.c_str(), "Member", &parent, &object, &status);
        }
    expect(status, "rp_allocate");
}

void delete_instance(const std::string& name) {
    int status = 0;
    rp_delete(name.c_str(), &status);
    expect(status, "rp_delete");
}

void delete_instances_but(const std::string& kept) {
    // The shared instance has to go through its own cache first; deleted by name below, it would
    // leave `shared_instance` handing out handles to a deleted instance. It goes even if `kept`
    // names it.
    drop_shared_instance();
    int count = 0, chars = 0, status = 0;
    // With no room offered, this call only asks for the number of names and their total length,
    // which size the buffers of the second call.
    rp_definitions(RP_INSTANCE, 0, nullptr, 0, nullptr, &count, &chars, &status);
    if (count == 0)
        return;
    std::vector<int> lengths(static_cast<std::size_t>(count));
    std::string names(static_cast<std::size_t>(chars), '\0');
    rp_definitions(RP_INSTANCE, count, lengths.data(), chars, names.data(), &count, &chars,
                   &status);
    expect(status, "rp_definitions");
    // The names stand end to end without separators, so the lengths alone cut them: lengths 2 and
    // 3 over "I1Abc" give "I1" and "Abc".
    std::size_t at = 0;
    for (const int length : lengths) {
        const std::string name = names.substr(at, static_cast<std::size_t>(length));
        at += static_cast<std::size_t>(length);
        if (name != kept)
            delete_instance(name);
    }
}

namespace {

// rp_putdata or rp_getdata, which take the same arguments, with these arrays; the status.
template <class Transfer>
int transfer(Transfer call, caller_arrays& a, const std::string& instance, const char* access) {
    int status = 0;
    // The character lengths are 0, so `chars` and the second use of `int_counts` only supply
    // addresses for empty arrays.
    call(instance.c_str(), access, a.n_values(), a.ints.data(), a.n_counts(), a.int_counts.data(),
         a.n_values(), a.reals.data(), a.n_counts(), a.real_counts.data(), 0, a.chars, 0,
         a.int_counts.data(), &status);
    return status;
}

} // namespace

int caller_arrays::put(const std::string& instance, const char* access) {
    return transfer(rp_putdata, *this, instance, access);
}

int caller_arrays::get(const std::string& instance, const char* access) {
    return transfer(rp_getdata, *this, instance, access);
}

} // namespace rp_bench
