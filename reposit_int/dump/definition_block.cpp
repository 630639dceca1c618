// SPDX-License-Identifier: Apache-2.0
// One definition of the dump: head, object tree, end line and memory line.
#include "dump/definition_block.h"

#include "core/walk.h"
#include "dump/attribute_line.h"
#include "dump/output.h"

namespace rp::dump {

namespace {

void write_object_line(std::FILE* file, const rp_object& object, int depth,
                       bool with_values) noexcept {
    write_spaces(file, depth + 1);
    std::fprintf(file, "Object %s\n", object.name);
    for (const rp_attribute* attribute = object.attributes; attribute; attribute = attribute->next)
        write_attribute_line(file, *attribute, depth, with_values);
}

void write_closing_line(std::FILE* file, int depth) noexcept {
    write_spaces(file, depth + 1);
    std::fputs("EndObject\n", file);
}

// Preorder without recursion, so trees of any depth are safe. Each step closes the objects
// it leaves: none going down, the object itself going to its sibling, and one more for every
// level climbed; past the end of the tree everything up to the root is closed.
void write_tree(std::FILE* file, const rp_object* root, bool with_values) noexcept {
    int depth = 0;
    for (const rp_object* object = root; object;) {
        write_object_line(file, *object, depth, with_values);
        const preorder_step step = step_preorder(object);
        const int closed = step.next ? step.rise : depth + 1;
        for (int level = 0; level < closed; ++level)
            write_closing_line(file, depth - level);
        depth += 1 - step.rise;
        object = step.next;
    }
}

} // namespace

void write_definition(std::FILE* file, const kind_texts& texts, const char* name,
                      const rp_object* root, std::int32_t counter, bool with_values) noexcept {
    std::fprintf(file, "\n%s %s\n", texts.kind, name);
    if (root)
        write_tree(file, root, with_values);
    std::fputs(texts.end, file);
    std::fprintf(file, "\nMemory used for %s \"%s\" = %d\n", texts.kind, name, counter);
}

} // namespace rp::dump
