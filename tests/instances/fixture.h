// SPDX-License-Identifier: Apache-2.0
// The instance tests' fixture: the library started with template T: R(A(D), B, C) read from
// fixture.def, and the message file read back piece by piece.
#pragma once

#include "reposit_int/reposit_int.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace rp_instances_test {

class InstanceTest : public ::testing::Test {
  protected:
    void SetUp() override;
    // Whatever a test did, the repository must still agree with its own invariants.
    void TearDown() override;

    // Reads a definition file of this folder through the test's directory variable.
    int read(const char* file_name);

    // An instance of T made by rp_new, its root handle.
    rp_object* make_instance(const char* name);

    // A new object under `parent`, asserted to succeed.
    rp_object* allocate(const char* instance, const char* kind, rp_object* parent);

    // Text written to the message file since the previous call.
    std::string new_messages();
};

// One message as the message file holds it: the heading with the tag in column 60, then
// the detail lines (each given with its indent and line end), then an empty line.
std::string message(std::string_view heading, std::string_view routine, int code,
                    std::string_view details);

// The memory counter of an instance.
int memory_of(const char* instance);

// The children of `parent` in sibling order.
std::vector<rp_object*> children(const rp_object* parent);

// An attribute as a test expects it: its name and type code.
struct expected_attribute {
    std::string name;
    int type;
};

// Asserts that `object` has exactly these attributes in this order, all unset, each carrying
// the name string of the attribute of `model` (a template object) in the same place.
void expect_unset_attributes(const rp_object* object, const rp_object* model,
                             const std::vector<expected_attribute>& expected);

// The template object of T with this name.
const rp_object* template_object(const char* name);

} // namespace rp_instances_test
