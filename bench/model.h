// SPDX-License-Identifier: Apache-2.0
// The engine model the benchmarks work on: its definition files and the instance shapes.
#pragma once

#include <string>

namespace rp_bench {

// The template every instance benchmark uses, with its accesses, read once per process:
//   Root                                  flat shape: Root -> N Items
//     Item   ival, rval, iarr, rarr       two-level shape: Root -> 1000 Groups
//     Group                                                  -> N/1000 Members each
//       Member ival, rval, iarr, rarr
// Accesses: FlatScalars, FlatArrays (Root/Item), DeepScalars (Root/Group/Member).
inline constexpr const char* model_template = "Model";
inline constexpr int groups = 1000;
inline constexpr int array_length = 8; // elements of each stored Intarray and Realarray

enum class shape { flat, two_level };

// The directory of the generated files, named by the environment variable directory_variable.
inline constexpr const char* directory_variable = "RP_BENCH_DIR";
const std::string& work_dir();
std::string work_path(const std::string& file_name);
void write_text(const std::string& file_name, const std::string& text);

// Ends the program after saying `what` went wrong: a run that goes on would time a failure.
[[noreturn]] void fail(const std::string& what);
// Ends the program, after saying so, when `status` is not 0.
void expect(int status, const char* what);
// rp_read of a generated file, which must read without a message.
void read_file(const std::string& file_name);

// Reads the model's template and accesses; once per process.
void read_model();

// A name no earlier run of this process used, for instances, templates and files.
std::string unique_name(const char* stem);

// The text of a definition file: a template of `objects` objects (a root and its children),
// or an instance of the model with `objects` objects below its root.
std::string template_text(const std::string& name, long objects);
std::string instance_text(const std::string& name, shape form, long objects);

// `count` attribute lines under `indent`, each `type_and_stem` ("Integer a") and its number.
std::string attribute_lines(long count, const char* indent, const char* type_and_stem);

// A template named `stem` of a root with one child, an access and an instance of it: the
// root has an Integer and the child a Real, and each object of all three carries
// `extra_reals` more Real attributes.
std::string definition_triple_text(const std::string& stem, int extra_reals = 0);

} // namespace rp_bench
