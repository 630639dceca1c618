// SPDX-License-Identifier: Apache-2.0
// The binding pass after each file: it binds what the file added and what could not be bound
// before, leaves settled definitions alone, and ends with the counter a pass over every
// definition would leave current.
#include "reading.h"

#include "core/consistency.h"
#include "core/constructors.h"
#include "core/lookup.h"
#include "core/memory.h"
#include "core/state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace rp_test;

// Files written into the test's scratch directory, read through their own variable.
int read_text_file(const std::string& name, const std::string& text) {
    write_file(scratch_path(name), text);
    set_env("RP_PASS", scratch_dir().c_str());
    int status = -1;
    rp_read("RP_PASS", name.c_str(), &status);
    return status;
}

const char* const pump = "Template Pump\n  Object Pump\n    Real speed\n    Object Vane\n"
                         "      Integer n\n    EndObject\n  EndObject\nEndTemplate\n"
                         "Access Speeds\n  Object PUMP\n    real SPEED\n  EndObject\nEndAccess\n";

std::string pump_instance(const std::string& name) {
    return "Instance " + name + "\n  Object pump\n    Real Speed\n    Object vane\n" +
           "      Integer N\n    EndObject\n  EndObject\nEndInstance\n";
}

TEST(BindingPass, BindsEachFilesDefinitionsAndLeavesTheCounterOfTheLastAccess) {
    start_library();
    ASSERT_EQ(read_text_file("pump.def", pump), 0);
    ASSERT_EQ(read_text_file("p1.def", pump_instance("P1")), 0);
    const rp_instance* p1 = rp::find_instance("P1");
    const std::int32_t p1_memory = *p1->counter;
    ASSERT_EQ(read_text_file("p2.def", pump_instance("P2")), 0);
    const rp_instance* p2 = rp::find_instance("P2");
    const rp_template* t = rp::find_template("Pump");
    ASSERT_EQ(p2->templ, t);
    EXPECT_EQ(p2->root->first_child->name, t->root->first_child->name);
    EXPECT_EQ(p2->root->first_child->attributes->name, t->root->first_child->attributes->name);
    EXPECT_EQ(*p1->counter, p1_memory) << "a bound instance is not charged again";
    EXPECT_EQ(*p2->counter, p1_memory);
    EXPECT_EQ(rp::memory::current(), rp::find_access("Speeds")->counter);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    rp_close();
}

// Definitions whose root names no template yet (only the constructors can make them) are
// tried again by every pass until a template of that root appears.
TEST(BindingPass, TriesUnboundDefinitionsAgainUntilTheirTemplateAppears) {
    start_library();
    ASSERT_EQ(read_text_file("pump.def", pump), 0);
    rp_instance* strays[2] = {};
    for (rp_instance*& stray : strays) {
        stray = rp::append_instance(stray == strays[0] ? "Q1" : "Q2");
        rp::memory::make_current(stray->counter);
        stray->root = rp::make_root_object(stray, "Quay");
        rp::add_attribute(stray, stray->root, "DEPTH", rp::attr_type::real);
    }
    ASSERT_EQ(read_text_file("p1.def", pump_instance("P1")), 0);
    EXPECT_EQ(strays[0]->templ, nullptr);
    EXPECT_EQ(rp::state.unbound.instances, strays[0]);

    ASSERT_EQ(read_text_file("quay.def", "Template Harbour\n  Object Quay\n    Real depth\n"
                                         "  EndObject\nEndTemplate\n"),
              0);
    const rp_template* harbour = rp::find_template("Harbour");
    for (const rp_instance* stray : strays) {
        EXPECT_EQ(stray->templ, harbour);
        EXPECT_EQ(stray->root->attributes->name, harbour->root->attributes->name);
    }
    EXPECT_EQ(rp::state.unbound.instances, nullptr);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    rp_close();
}

// An instance made by rp_new waits for the next pass like one read; deleted first, it hands
// its place on to the next one.
TEST(BindingPass, ADeletedInstanceHandsItsPlaceOn) {
    start_library();
    ASSERT_EQ(read_text_file("pump.def", pump), 0);
    rp_object* root = nullptr;
    int status = -1;
    rp_new("N1", "Pump", &root, &status);
    rp_new("N2", "Pump", &root, &status);
    ASSERT_EQ(status, 0);
    const rp_instance* n2 = rp::find_instance("N2");
    rp_delete("N1", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(rp::state.unbound.instances, n2);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    ASSERT_EQ(read_text_file("p1.def", pump_instance("P1")), 0);
    EXPECT_EQ(rp::state.unbound.instances, nullptr);
    rp_delete("N2", &status);
    rp_delete("P1", &status);
    EXPECT_EQ(rp::state.unbound.instances, nullptr);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    rp_close();
}

// Definitions are bound as their end line is read, or by the pass when no end line of their
// own closed them (another kind's, or the end of the file): either way every one is bound once
// the file is read, and the queue is empty.
TEST(BindingPass, BindsDefinitionsClosedByAnyLineAndThoseLeftOpen) {
    start_library();
    ASSERT_EQ(read_text_file("pump.def", pump), 0);
    std::string instances = pump_instance("P1");
    // Their roots left open: only a pass binds an object that no end line closed.
    const std::string root_end = "  EndObject\nEndInstance\n";
    std::string misplaced = pump_instance("P2");
    misplaced.replace(misplaced.find(root_end), root_end.size(), "EndAccess\n");
    std::string open = pump_instance("P3");
    open.erase(open.find(root_end));
    ASSERT_EQ(read_text_file("ends.def", instances + misplaced + open), RP_READ_REPORTED);
    const rp_template* t = rp::find_template("Pump");
    for (const char* name : {"P1", "P2", "P3"}) {
        const rp_instance* instance = rp::find_instance(name);
        ASSERT_NE(instance, nullptr) << name;
        EXPECT_EQ(instance->templ, t) << name;
        EXPECT_EQ(instance->root->name, t->root->name) << name;
        EXPECT_EQ(instance->root->first_child->name, t->root->first_child->name) << name;
    }
    EXPECT_EQ(rp::state.unbound.instances, nullptr);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    rp_close();
}

} // namespace
