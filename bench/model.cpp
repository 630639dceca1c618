// SPDX-License-Identifier: Apache-2.0
// The engine model the benchmarks work on: its definition files and the instance shapes.
#include "model.h"

#include "reposit_int/reposit_int.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rp_bench {

namespace {

// Supplies the definition texts the benchmarks read, the temporary folder they are written to, and
// the checks that end the run on failure. A text goes through write_text into the folder and then
// through read_file into the library, which finds it by an environment variable that must be set
// first. The model has one template and three accesses; the other texts are generated to a
// requested size.
constexpr const char* model_text = R"(Template Model
  Object Root
    Integer id
    Object Item
      Integer ival
      Real rval
      Intarray iarr
      Realarray rarr
    EndObject
    Object Group
      Integer gid
      Object Member
        Integer ival
        Real rval
        Intarray iarr
        Realarray rarr
      EndObject
    EndObject
  EndObject
EndTemplate
Access FlatScalars
  Object Root
    Object Item
      Integer ival
      Real rval
    EndObject
  EndObject
EndAccess
Access FlatArrays
  Object Root
    Object Item
      Intarray iarr
      Realarray rarr
    EndObject
  EndObject
EndAccess
Access DeepScalars
  Object Root
    Object Group
      Object Member
        Integer ival
        Real rval
      EndObject
    EndObject
  EndObject
EndAccess
)";

// Serves Items and Members alike, and lists only ival of the four attributes their template gives
// them.
void append_leaf(std::string& text, const char* kind) {
    text.append("    Object ").append(kind).append("\n      Integer ival\n    EndObject\n");
}

} // namespace

// std::exit does not unwind the stack, so the destructors of the callers' local objects do not
// run.
void fail(const std::string& what) {
    std::fprintf(stderr, "rp_bench: %s\n", what.c_str());
    std::exit(1);
}

const std::string& work_dir() {
    // Runs once, at the first call; later calls return the same string. The process id in the
    // name, as in rp_bench_4242, keeps runs at the same time apart.
    static const std::string dir = [] {
        std::error_code error;
        const auto temporary = std::filesystem::temp_directory_path(error);
        if (error)
            fail("no folder for temporary files: " + error.message());
        const auto path = temporary / ("rp_bench_" + std::to_string(static_cast<long>(::getpid())));
        // A folder that already exists is no error here and is used as it is.
        std::filesystem::create_directories(path, error);
        if (error)
            fail("cannot create " + path.string() + ": " + error.message());
        return path.string();
    }();
    return dir;
}

std::string work_path(const std::string& file_name) {
    return work_dir() + "/" + file_name;
}

// A model file written short would be timed as if whole, so a failed write ends the run.
void write_text(const std::string& file_name, const std::string& text) {
    const std::string path = work_path(file_name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test because buffered text may reach the disk only now, and a failure then
    // would otherwise be missed.
    out.close();
    if (!out)
        fail("cannot write " + path);
}

void expect(int status, const char* what) {
    if (status != 0)
        fail(std::string(what) + ": status " + std::to_string(status));
}

// Takes a bare file name, which must already have been written to the work folder by write_text.
void read_file(const std::string& file_name) {
    int status = 0;
    rp_read(directory_variable, file_name.c_str(), &status);
    expect(status, file_name.c_str());
}

void read_model() {
    write_text("model.def", model_text);
    read_file("model.def");
}

std::string unique_name(const char* stem) {
    // One counter serves all stems, so "J" and then "Heap" give J_1 and Heap_2. It has no lock, so
    // calls must not overlap between threads.
    static long serial = 0;
    return std::string(stem) + "_" + std::to_string(++serial);
}

// Here the root counts as one of the objects: 3 gives the root, O1 and O2, and 1 gives a root
// alone.
std::string template_text(const std::string& name, long objects) {
    std::string text = "Template " + name + "\n  Object " + name + "_root\n";
    for (long i = 1; i < objects; ++i)
        text.append("    Object O")
            .append(std::to_string(i))
            .append("\n      Integer v\n    EndObject\n");
    text.append("  EndObject\nEndTemplate\n");
    return text;
}

// Unlike template_text, counts only objects below the root, and in the two-level shape the Groups
// come on top of that number.
std::string instance_text(const std::string& name, shape form, long objects) {
    std::string text = "Instance " + name + "\n  Object Root\n";
    if (form == shape::flat) {
        for (long i = 0; i < objects; ++i)
            append_leaf(text, "Item");
    } else {
        // Rounds down, so a remainder is dropped and fewer objects than groups leave every Group
        // empty.
        const long members = objects / groups;
        for (int g = 0; g < groups; ++g) {
            text.append("    Object Group\n");
            for (long m = 0; m < members; ++m)
                append_leaf(text, "Member");
            text.append("    EndObject\n");
        }
    }
    text.append("  EndObject\nEndInstance\n");
    return text;
}

// Numbers from 0: a count of 2 with the stem "Real r" gives the lines Real r0 and Real r1, and a
// count of 0 gives an empty string.
std::string attribute_lines(long count, const char* indent, const char* type_and_stem) {
    std::string lines;
    for (long i = 0; i < count; ++i)
        lines.append(indent).append(type_and_stem).append(std::to_string(i)).append("\n");
    return lines;
}

// Writes a template, an access and an instance, named stem, stem_a and stem_i, that must agree on
// their objects. They share the same root_extra and leaf strings for that reason. The extra Reals
// go into both root and Leaf, so extra_reals of 2 adds four attributes to each definition; the
// access leaves out the root's id.
std::string definition_triple_text(const std::string& stem, int extra_reals) {
    const std::string root = stem + "_root";
    const std::string root_extra = attribute_lines(extra_reals, "    ", "Real r");
    const std::string leaf = "    Object Leaf\n      Real x\n" +
                             attribute_lines(extra_reals, "      ", "Real r") + "    EndObject\n";
    return "Template " + stem + "\n  Object " + root + "\n    Integer id\n" + root_extra + leaf +
           "  EndObject\nEndTemplate\nAccess " + stem + "_a\n  Object " + root + "\n" + root_extra +
           leaf + "  EndObject\nEndAccess\nInstance " + stem + "_i\n  Object " + root +
           "\n    Integer id\n" + root_extra + leaf + "  EndObject\nEndInstance\n";
}

} // namespace rp_bench
