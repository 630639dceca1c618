// SPDX-License-Identifier: Apache-2.0
// The reposit tool's commands run as a user runs them, on inputs of N objects, N attributes
// of one object and N definitions: per item, each command's time should not grow with N.
#include "model.h"
#include "suite.h"
#include "tool_process.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rp_bench {

namespace {

enum class input_shape { objects, attributes, definitions };

// A definition file of the shape: one template of a root and N - 1 children, one object of
// N attributes, or N templates of one object each.
std::string definition_text(input_shape form, long n) {
    std::string text;
    switch (form) {
    case input_shape::objects:
        return template_text("Objects", n);
    case input_shape::attributes:
        return "Template Attributes\n  Object Wide\n" + attribute_lines(n, "    ", "Integer a") +
               "  EndObject\nEndTemplate\n";
    case input_shape::definitions:
        for (long i = 0; i < n; ++i) {
            const std::string k = std::to_string(i);
            text += "Template T" + k + "\n  Object O" + k +
                    "\n    Integer v\n  EndObject\n"
                    "EndTemplate\n";
        }
        return text;
    }
    return text;
}

std::string shape_word(input_shape form) {
    switch (form) {
    case input_shape::objects:
        return "objects";
    case input_shape::attributes:
        return "attributes";
    case input_shape::definitions:
        return "definitions";
    }
    return {};
}

// The definition file and its dump for a shape and size, written once.
struct inputs {
    std::string definitions, dump;
};

const inputs& inputs_for(input_shape form, long n) {
    static std::map<std::pair<input_shape, long>, inputs> made;
    const auto found = made.find({form, n});
    if (found != made.end())
        return found->second;
    const std::string stem = "tool_" + shape_word(form) + "_" + std::to_string(n);
    write_text(stem + ".def", definition_text(form, n));
    inputs in{work_path(stem + ".def"), work_path(stem + ".dump")};
    run_tool({"dump", "-o", in.dump, in.definitions});
    return made.emplace(std::pair(form, n), in).first->second;
}

struct tool_command {
    const char* name;
    bool reads_dump; // false: the definition file
    bool file_twice; // diff compares the dump with itself
};

constexpr std::array<tool_command, 6> commands{{
    {"check", false, false},
    {"list", false, false},
    {"dump", false, false},
    {"json", true, false},
    {"diff", true, true},
    {"view", true, false},
}};

// The command, or with `baseline` this program started to make the plain pass over the same
// files: a process's start and one read of its input, which any command must pay.
void run_command(benchmark::State& state, const tool_command& c, input_shape form, bool baseline) {
    const long n = state.range(0);
    const inputs& in = inputs_for(form, n);
    const std::string& file = c.reads_dump ? in.dump : in.definitions;
    std::vector<std::string> arguments{baseline ? plain_pass_flag : c.name, file};
    if (c.file_twice)
        arguments.push_back(file);
    for (auto _ : state) {
        if (baseline)
            run_program(this_program(), arguments);
        else
            run_tool(arguments);
    }
    per_item(state, n);
}

} // namespace

void register_tool_commands(long max_n) {
    for (const tool_command& c : commands)
        for (const input_shape form :
             {input_shape::objects, input_shape::attributes, input_shape::definitions}) {
            const std::string name = std::string("tool_") + c.name + "_" + shape_word(form);
            add_side_by_side(
                {{name + "_baseline",
                  [&c, form](benchmark::State& s) { run_command(s, c, form, true); }},
                 {name, [&c, form](benchmark::State& s) { run_command(s, c, form, false); }}},
                max_n);
        }
}

} // namespace rp_bench
