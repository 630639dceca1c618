// SPDX-License-Identifier: Apache-2.0
// How the benchmarks register: one family per operation, N = 10^3 and up, complexity fitted;
// or rows compared side by side, size by size.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace rp_bench {

// Registers `body` at N = 10^3, 10^4, ... up to `max_n`, with its complexity fit.
void add_benchmark(const char* name, long max_n, std::function<void(benchmark::State&)> body);

// One row of a comparison: its name and what one run of it does.
struct row {
    std::string name;
    std::function<void(benchmark::State&)> body;
};

// Registers `rows` at N = 10^3, 10^4, ... up to `max_n`, size by size: at each N the rows run
// one after another, so that their ratios come from moments close together, whatever else
// loads the machine. Without a complexity fit, which takes a family of sizes.
void add_side_by_side(const std::vector<row>& rows, long max_n);

// Reports `items` as the benchmark's N and the time per item.
void per_item(benchmark::State& state, long items);

// Registers the operations of the library, and beside the transfers and allocations the
// least work any implementation must do for them (named "<operation>_baseline").
void register_operations(long max_n);
void register_baselines(long max_n);

// Reading a template, access and instance of N sibling kinds right after the indexes were
// dropped for want of memory, against the same read with the indexes in place ("_baseline").
// Registered first, so that the records they are made anew from are few.
void register_index_recovery(long max_n);

// Shapes beyond the model: many files read in turn, small files beside many held instances,
// objects of many attributes, parents of many kinds.
void register_scale(long max_n);

// A job: an instance of N Items built by rp_allocate, its values stored and read back, the
// instance deleted; beside the same work in a plain loop ("_baseline").
void register_build_store_read(long max_n);

// The process lock: its cost per call, uncontended, and a cycle of calls from 1 and 4 threads.
void register_threads();

// rp_read of one file of many small definitions, narrow and wide, beside a plain pass over the
// same bytes (named "<row>_baseline").
void register_reading(long max_n);

// rp_save of an instance of N Items with its values, with rp_dump of it as its "_baseline";
// rp_restore of that file, with the instance built by rp_new, rp_allocate and rp_putdata as
// its "_baseline" (each row deletes what it made).
void register_saved_files(long max_n);

// `reposit json` of a dump (the tool's reading and JSON writing), with the library's writing
// of that dump as its "_baseline".
void register_dump_file(long max_n);
// The language server's response to a change of a file of up to 10^5 objects, with the
// checker run on that file as its "_baseline".
void register_editor_response(long max_n);
// The reposit tool's commands (check, list, dump, json, diff, view), each run as a process on
// N objects, N attributes of one object and N definitions, each beside its "_baseline": this
// program started as a process that makes the plain pass over the same input.
void register_tool_commands(long max_n);
// This program's child modes, as the first argument: the plain pass over the files that
// follow (the tool rows' baseline), and the resident memory child ("=N", then the file its
// figures go to).
inline constexpr const char* plain_pass_flag = "--rp_plain_pass";
inline constexpr const char* resident_flag = "--rp_resident=";

// Resident memory of a process that reads an instance of N objects and deletes it, three
// times, then closes the library (N = 10^5 and up, or max_n when smaller): run in a child.
void register_resident_memory(long max_n);
// The child's side: measures and writes its figures to `out_path`; its exit code.
int resident_child(long objects, const std::string& out_path);

// Deletes the instance the operations' rows keep between rows, if any, so that a dump of the
// instances holds only what later rows make.
void drop_shared_instance();

// The heap the indexes take per object of an instance of `objects` objects, as a line of
// text; measured before the benchmarks run.
std::string measure_index_heap(long objects);
// False, after saying so, when an index declined a lookup it should have answered.
bool no_index_declined();

} // namespace rp_bench
