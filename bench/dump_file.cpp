// SPDX-License-Identifier: Apache-2.0
// `reposit json` on a dump of N objects, beside the library writing that dump.
#include "instance.h"
#include "model.h"
#include "suite.h"

#include "dump_reader.h"
#include "json_writer.h"
#include "reposit_int/reposit_int.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace rp_bench {

namespace {

void write_dump(const std::string& path) {
    int status = 0;
    rp_dump(path.c_str(), 0, 0, 1, &status);
    expect(status, "rp_dump");
}

// `use` of the dump at `path`, read as the tool reads it; ends the run when it cannot be.
template <class Use> void with_dump(const std::string& path, Use&& use) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    reposit_tool::dump_model model;
    if (reposit_tool::read_dump(text, model))
        fail("the JSON rows' dump cannot be read: " + path);
    use(model);
}

// An instance of N Items, each with an Integer and a Real value, read from a definition file
// once per size; only one lives at a time, and no other.
void ensure_instance(long items) {
    static long made = -1;
    static std::string name;
    int status = 0;
    if (made == items)
        return;
    if (made >= 0)
        rp_delete(name.c_str(), &status);
    name = unique_name("J");
    const std::string file = name + ".def";
    write_text(file, instance_text(name, shape::flat, items));
    read_file(file);
    std::vector<int> ints(static_cast<std::size_t>(items), 7);
    std::vector<double> reals(static_cast<std::size_t>(items), 0.0862);
    char no_chars[1] = {0};
    int no_counts[1] = {0};
    rp_putdata(name.c_str(), "FlatScalars", static_cast<int>(items), ints.data(), 0, no_counts,
               static_cast<int>(items), reals.data(), 0, no_counts, 0, no_chars, 0, no_counts,
               &status);
    expect(status, "the instance for the JSON benchmark");
    delete_instances_but(name);
    made = items;
}

// Ends the run unless the dump at `path` holds one instance of `items` Items and its root.
void expect_alone(const std::string& path, long items) {
    with_dump(path, [&](const reposit_tool::dump_model& model) {
        if (model.definitions.size() != 1 ||
            model.objects.size() != static_cast<std::size_t>(items) + 1)
            fail("the JSON rows' dump holds more than their instance of " + std::to_string(items) +
                 " Items");
    });
}

// What `reposit json DUMP -o OUT` does: read the file, parse it, write the JSON.
bool dump_to_json(const std::string& dump_path, const std::string& json_path) {
    std::ifstream in(dump_path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    reposit_tool::dump_model model;
    if (reposit_tool::read_dump(text, model))
        return false;
    std::ofstream out(json_path, std::ios::binary | std::ios::trunc);
    out << reposit_tool::write_json(model, dump_path);
    return static_cast<bool>(out);
}

void json_of_dump(benchmark::State& state) {
    const long n = state.range(0);
    ensure_instance(n);
    const std::string dump = work_path("json_bench.dump"), json = work_path("json_bench.json");
    write_dump(dump);
    expect_alone(dump, n);
    for (auto _ : state)
        if (!dump_to_json(dump, json))
            state.SkipWithError("the dump could not be read");
    per_item(state, n);
}

void dump_for_json(benchmark::State& state) {
    const long n = state.range(0);
    ensure_instance(n);
    const std::string dump = work_path("json_bench.dump");
    for (auto _ : state)
        write_dump(dump);
    per_item(state, n);
}

} // namespace

void register_dump_file(long max_n) {
    add_side_by_side({{"reposit_json", json_of_dump}, {"reposit_json_baseline", dump_for_json}},
                     max_n);
}

} // namespace rp_bench
