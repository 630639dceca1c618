// SPDX-License-Identifier: Apache-2.0
// Size information: what each access counts in an instance, stored or not.
#include "transfer_fixture.h"

#include "core/binding.h"
#include "core/constructors.h"
#include "core/lookup.h"
#include "core/memory.h"
#include "core/test_hooks.h"

namespace transfer_test {
namespace {

using Size = TransferTest;

TEST_F(Size, CountsEverySelectedAttribute) {
    struct Case {
        const char* access;
        arrays stored;
        counts expected;
    };
    const Case cases[] = {
        {"Everything", {}, {8, 2, 4, 1, 0, 4}}, // unset attributes count, empty buffers 0
        {"Pair", {}, {2, 0, 0, 0, 0, 0}},
        {"XInts", {}, {3, 0, 0, 0, 0, 0}},
        {"XReals", {}, {0, 0, 3, 0, 0, 0}},
        {"Texts", {{}, {}, {}, {}, "helloab", {5, 2}}, {0, 0, 0, 0, 7, 4}},
        {"Arrays", {{1, 2, 3, 4, 5, 6, 7}, {7}, {}, {}, {}, {}}, {9, 2, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        if (!c.stored.ints.empty() || !c.stored.chars.empty()) {
            ASSERT_EQ(put("Sample", c.access, c.stored), 0);
        }
        const size_answer answer = get_size("Sample", c.access);
        EXPECT_EQ(answer.status, 0);
        EXPECT_EQ(answer.sizes, c.expected);
    }
}

// With every tree kept in the indexes, however small.
class SizeKept : public Size {
  protected:
    void SetUp() override {
        rp::test_hooks::keep_trees_from(1);
        Size::SetUp();
    }
};

// Objects are counted wherever they lie, so an X under Z, which the walk never reaches,
// makes the arrays longer than a retrieval fills; the surplus keeps the fill value.
void count_stray_x() {
    rp_instance* sample = rp::find_instance("Sample");
    const rp_object* x_kind = rp::find_object_from(sample->templ->root, "X");
    rp_object* stray =
        rp::make_child_object(sample, rp::find_object_from(sample->root, "Z"), "X", 0);
    rp::add_attribute(sample, stray, "r", rp::attr_type::real);
    rp::bind_object(stray, x_kind);
    stray->attributes->value = 4.0;

    ASSERT_EQ(put("Sample", "XReals", {{}, {}, {1.0, 2.0, 3.0}, {}, {}, {}}), 0);
    const size_answer answer = get_size("Sample", "XReals");
    ASSERT_EQ(answer.sizes, (counts{0, 0, 4, 0, 0, 0}));
    arrays out = sentinels(answer.sizes);
    ASSERT_EQ(get("Sample", "XReals", out), 0);
    EXPECT_EQ(out.reals, (std::vector<double>{1.0, 2.0, 3.0, missing_real}));
}

TEST_F(Size, CountsObjectsTheWalkDoesNotReach) {
    count_stray_x();
}

TEST_F(SizeKept, CountsObjectsTheWalkDoesNotReach) {
    count_stray_x();
    // A child placed off its kind's position turns the kind index off for the tree, so the
    // pairing of the transfers declined to it and scanned.
    EXPECT_GT(rp::test_hooks::index_declines(rp::decline_reason::unplaced_child), 0);
    rp::test_hooks::clear_index_declines();
}

// Type codes outside 1 to 6 (no definition file makes them) neither take nor give values.
TEST_F(Size, UnknownTypeCodesArePassedOver) {
    rp_attribute* first = attribute("Sample", "Root", 0, "first");
    first->type = 7;
    ASSERT_EQ(put("Sample", "Pair", {{1, 2}, {}, {}, {}, {}, {}}), 0);
    EXPECT_EQ(first->value, missing);
    EXPECT_EQ(attribute("Sample", "Root", 0, "second")->value, 1);
    const size_answer answer = get_size("Sample", "Pair");
    EXPECT_EQ(answer.sizes, (counts{1, 0, 0, 0, 0, 0}));
    arrays out = sentinels(answer.sizes);
    ASSERT_EQ(get("Sample", "Pair", out), 0);
    EXPECT_EQ(out.ints, (std::vector<int>{1}));
    first->type = static_cast<int>(rp::attr_type::integer); // sound again for the final check
}

} // namespace
} // namespace transfer_test
