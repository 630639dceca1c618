// SPDX-License-Identifier: Apache-2.0
// The benchmarks of shapes engine models take beyond the model: many files read in turn,
// small files read beside many held instances, wide objects and many kinds under one parent.
#include "instance.h"
#include "model.h"
#include "suite.h"

#include "core/test_hooks.h"
#include "index/indexes.h"
#include "reposit_int/reposit_int.h"

#include <cstdio>
#include <string>
#include <vector>

namespace rp_bench {

namespace {

bool indexes_in_use() {
    int in_use = 0, dropped = 0, rebuilt = 0, status = 0;
    rp_indexes(&in_use, &dropped, &rebuilt, &status);
    return in_use == 1;
}

// Reads a small template with the next index block failing: the indexes are dropped. Its
// root's long attribute list asks them for a block, which a tree this small does not.
void lose_indexes() {
    const std::string stem = unique_name("L");
    const std::string attributes =
        attribute_lines(static_cast<long>(rp::index::long_attribute_list), "    ", "Integer a");
    write_text(stem + ".def", "Template " + stem + "\n  Object " + stem + "_root\n" + attributes +
                                  "  EndObject\nEndTemplate\n");
    rp::test_hooks::fail_index_allocation(1);
    read_file(stem + ".def");
    rp::test_hooks::fail_index_allocation(0);
    if (indexes_in_use())
        fail("no index block failed");
}

std::string model_instance_text(const std::string& name) {
    return "Instance " + name + "\n  Object Root\n    Object Item\n      Integer ival\n" +
           "    EndObject\n  EndObject\nEndInstance\n";
}

// One timed round: `count` files written before the clock runs, `text` making each file's
// contents from its stem, read one after another; then the instances named by stem and
// `instance_suffix` are deleted, so that they do not pile up across iterations (templates and
// accesses cannot be deleted).
template <class Text>
void read_round(benchmark::State& state, long count, Text&& text, const char* instance_suffix) {
    state.PauseTiming();
    std::vector<std::string> stems;
    for (long i = 0; i < count; ++i) {
        stems.push_back(unique_name("F"));
        write_text(stems.back() + ".def", text(stems.back()));
    }
    state.ResumeTiming();
    for (const std::string& stem : stems)
        read_file(stem + ".def");
    state.PauseTiming();
    for (const std::string& stem : stems) {
        delete_instance(stem + instance_suffix);
        std::remove(work_path(stem + ".def").c_str());
    }
    state.ResumeTiming();
}

// N files read in turn.
template <class Text>
void read_files_in_turn(benchmark::State& state, Text&& text, const char* instance_suffix) {
    const long n = state.range(0);
    for (auto _ : state)
        read_round(state, n, text, instance_suffix);
    per_item(state, n);
}

// 100 files of one small instance each, read while N instances of the model are held.
void small_files_beside(benchmark::State& state) {
    const long n = state.range(0);
    constexpr long files = 100;
    std::vector<std::string> held;
    for (long i = 0; i < n; ++i) {
        held.push_back(unique_name("H"));
        rp_object* root = nullptr;
        int status = 0;
        rp_new(held.back().c_str(), model_template, &root, &status);
        expect(status, "rp_new");
    }
    for (auto _ : state)
        read_round(state, files, model_instance_text, "");
    for (const std::string& name : held)
        delete_instance(name);
    per_item(state, files);
    state.SetComplexityN(n);
}

// --- Wide objects and many kinds ---

// A template whose root and its one child `Wide` carry N Integer attributes each, an access
// selecting all of Wide's, and an instance giving Wide all of them.
struct wide_model {
    std::string stem;
    std::string text;
};

wide_model wide_text(long n) {
    wide_model model{unique_name("W"), {}};
    const std::string root = model.stem + "_root";
    const std::string attributes = attribute_lines(n, "      ", "Integer a");
    model.text = "Template " + model.stem + "\n  Object " + root + "\n" +
                 attribute_lines(n, "    ", "Integer a") + "    Object Wide\n" + attributes +
                 "    EndObject\n  EndObject\nEndTemplate\nAccess " + model.stem + "_a\n  Object " +
                 root + "\n    Object Wide\n" + attributes +
                 "    EndObject\n  EndObject\nEndAccess\nInstance " + model.stem + "_i\n" +
                 "  Object " + root + "\n    Object Wide\n" + attributes +
                 "    EndObject\n  EndObject\nEndInstance\n";
    return model;
}

// A template whose root has N kinds of child with one Integer each, an access selecting all
// of them, and an instance with one child of each kind.
wide_model many_kinds_text(long n) {
    wide_model model{unique_name("K"), {}};
    const std::string root = model.stem + "_root";
    std::string kinds;
    for (long i = 0; i < n; ++i)
        kinds.append("    Object K")
            .append(std::to_string(i))
            .append("\n      Integer v\n    EndObject\n");
    model.text = "Template " + model.stem + "\n  Object " + root + "\n" + kinds +
                 "  EndObject\nEndTemplate\nAccess " + model.stem + "_a\n  Object " + root + "\n" +
                 kinds + "  EndObject\nEndAccess\nInstance " + model.stem + "_i\n  Object " + root +
                 "\n" + kinds + "  EndObject\nEndInstance\n";
    return model;
}

// The template, access and instance that `model_of(N)` makes, read from one file per
// iteration. With `after_failure`, a small template is read first with the next index block
// failing, so that the indexes are lost and the timed read begins by making them anew from the
// records.
template <class Model>
void read_model_files(benchmark::State& state, Model&& model_of, bool after_failure) {
    const long n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        const wide_model model = model_of(n);
        write_text(model.stem + ".def", model.text);
        if (after_failure)
            lose_indexes();
        state.ResumeTiming();
        read_file(model.stem + ".def");
        state.PauseTiming();
        if (after_failure && !indexes_in_use())
            state.SkipWithError("the indexes did not come back");
        delete_instance(model.stem + "_i");
        state.ResumeTiming();
    }
    per_item(state, n);
}

// One wide template read once per size; each iteration makes an instance of it and
// allocates one Wide object under the root.
void allocate_wide(benchmark::State& state) {
    const long n = state.range(0);
    const wide_model model = wide_text(n);
    write_text(model.stem + ".def", model.text);
    read_file(model.stem + ".def");
    for (auto _ : state) {
        const std::string name = unique_name("WI");
        rp_object* root = nullptr;
        rp_object* object = nullptr;
        int status = 0;
        rp_new(name.c_str(), model.stem.c_str(), &root, &status);
        expect(status, "rp_new");
        rp_allocate(name.c_str(), "Wide", &root, &object, &status);
        expect(status, "rp_allocate");
        state.PauseTiming();
        delete_instance(name);
        state.ResumeTiming();
    }
    per_item(state, n);
}

enum class transfer_kind { put, get, size };

// rp_putdata, rp_getdata or rp_getsize of N integers through the access of `model`'s
// instance, read once per size.
void transfer_through(benchmark::State& state, const wide_model& model, transfer_kind kind) {
    const long n = state.range(0);
    write_text(model.stem + ".def", model.text);
    read_file(model.stem + ".def");
    const std::string instance = model.stem + "_i";
    const std::string access = model.stem + "_a";
    std::vector<int> ints(static_cast<std::size_t>(n), 7), counts(1, 0);
    std::vector<double> reals(1, 0.0);
    char chars[1] = {0};
    int status = 0;
    rp_putdata(instance.c_str(), access.c_str(), static_cast<int>(n), ints.data(), 0, counts.data(),
               0, reals.data(), 0, counts.data(), 0, chars, 0, counts.data(), &status);
    expect(status, "rp_putdata");
    for (auto _ : state) {
        int sizes[6] = {};
        switch (kind) {
        case transfer_kind::put:
            rp_putdata(instance.c_str(), access.c_str(), static_cast<int>(n), ints.data(), 0,
                       counts.data(), 0, reals.data(), 0, counts.data(), 0, chars, 0, counts.data(),
                       &status);
            break;
        case transfer_kind::get:
            rp_getdata(instance.c_str(), access.c_str(), static_cast<int>(n), ints.data(), 0,
                       counts.data(), 0, reals.data(), 0, counts.data(), 0, chars, 0, counts.data(),
                       &status);
            break;
        case transfer_kind::size:
            rp_getsize(instance.c_str(), access.c_str(), &sizes[0], &sizes[1], &sizes[2], &sizes[3],
                       &sizes[4], &sizes[5], &status);
            if (sizes[0] != n)
                state.SkipWithError("rp_getsize counted otherwise");
            break;
        }
        benchmark::DoNotOptimize(ints.data());
    }
    if (ints.back() != 7)
        state.SkipWithError("values did not arrive");
    delete_instance(instance);
    per_item(state, n);
}

} // namespace

void register_index_recovery(long max_n) {
    const long kinds_max_n = max_n < 100000 ? max_n : 100000;
    add_benchmark("kinds_read_after_index_failure", kinds_max_n,
                  [](benchmark::State& s) { read_model_files(s, many_kinds_text, true); });
    add_benchmark("kinds_read_after_index_failure_baseline", kinds_max_n,
                  [](benchmark::State& s) { read_model_files(s, many_kinds_text, false); });
}

void register_scale(long max_n) {
    // Files and wide objects stop at 10^5: a million files or attributes per iteration would
    // spend minutes writing them, and 10^5 already shows any growth.
    const long files_max_n = max_n < 100000 ? max_n : 100000;
    add_benchmark("files_one_instance", files_max_n,
                  [](benchmark::State& s) { read_files_in_turn(s, model_instance_text, ""); });
    add_benchmark("files_template_access_instance", files_max_n, [](benchmark::State& s) {
        read_files_in_turn(
            s, [](const std::string& stem) { return definition_triple_text(stem); }, "_i");
    });
    add_benchmark("small_files_beside_held", max_n,
                  [](benchmark::State& s) { small_files_beside(s); });
    add_benchmark("wide_read", files_max_n,
                  [](benchmark::State& s) { read_model_files(s, wide_text, false); });
    add_benchmark("wide_allocate", files_max_n, [](benchmark::State& s) { allocate_wide(s); });
    add_benchmark("wide_put", files_max_n, [](benchmark::State& s) {
        transfer_through(s, wide_text(s.range(0)), transfer_kind::put);
    });
    add_benchmark("wide_get", files_max_n, [](benchmark::State& s) {
        transfer_through(s, wide_text(s.range(0)), transfer_kind::get);
    });
    add_benchmark("wide_getsize", files_max_n, [](benchmark::State& s) {
        transfer_through(s, wide_text(s.range(0)), transfer_kind::size);
    });
    add_benchmark("kinds_put", files_max_n, [](benchmark::State& s) {
        transfer_through(s, many_kinds_text(s.range(0)), transfer_kind::put);
    });
    add_benchmark("kinds_get", files_max_n, [](benchmark::State& s) {
        transfer_through(s, many_kinds_text(s.range(0)), transfer_kind::get);
    });
}

} // namespace rp_bench
