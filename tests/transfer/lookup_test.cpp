// SPDX-License-Identifier: Apache-2.0
// Transfers that move nothing: no value space, or an instance and access that do not fit.
#include "transfer_fixture.h"

#include "reposit_int/reposit_int.h"

#include "core/binding.h"
#include "core/constructors.h"
#include "core/lookup.h"
#include "core/memory.h"
#include "support/files.h"
#include "transfer/size_count.h"

namespace transfer_test {
namespace {

using Lookup = TransferTest;

// Without value space nothing is looked up, so even unknown names pass without a message.
TEST_F(Lookup, NoValueSpaceTouchesNothing) {
    struct Case {
        int n_ints, n_reals, n_chars;
    };
    const arrays given = sentinels({3, 2, 3, 2, 3, 2});
    for (const Case c : {Case{0, 0, 0}, Case{-1, 0, -7}, Case{-3, -3, -3}}) {
        SCOPED_TRACE(testing::Message() << c.n_ints << ' ' << c.n_reals << ' ' << c.n_chars);
        const counts passed{c.n_ints, 2, c.n_reals, 2, c.n_chars, 2};
        for (const char* instance : {"Sample", "Nobody"}) {
            const std::int32_t before = counter("Sample");
            EXPECT_EQ(put(instance, "Everything", given, passed), 0);
            EXPECT_EQ(counter("Sample"), before);
            EXPECT_EQ(attribute("Sample", "Root", 0, "first")->value, missing);

            arrays out = given;
            EXPECT_EQ(get(instance, "Everything", out, passed), 0);
            EXPECT_EQ(out, given) << "not even the count arrays are written";
        }
    }
    EXPECT_EQ(messages(), "");
}

// An access of another template whose root has the same name as Shapes' root: built here,
// because definition files cannot hold two templates with one root name.
void add_twin_view() {
    rp_template* twin = rp::append_template("Twin");
    twin->root = rp::make_root_object(twin, "Root");
    rp::add_attribute(twin, twin->root, "first", rp::attr_type::integer);

    rp_access* view = rp::append_access("TwinView");
    view->root = rp::make_root_object(view, "Root");
    rp::add_attribute(view, view->root, "first", rp::attr_type::integer);
    rp::bind_object(view->root, twin->root);
    view->templ = twin;
}

struct Failure {
    const char* instance;
    const char* access;
    int status;
};
constexpr Failure failures[] = {
    {"Nobody", "Everything", 1},
    {"sample", "Nowhere", 2}, // the instance is found without regard to case
    {"Sample", "OtherView", 3},
    {"Sample", "TwinView", 3},
};

// Each failure writes its message and status and leaves the repository as it was; a
// retrieval leaves the fill values, the size information zeros.
TEST_F(Lookup, FailuresReportAndMoveNothing) {
    add_twin_view();
    const arrays given{{1, 2, 3}, {1}, {1.5, 2.5}, {1}, "abc", {2}};
    const counts sizes = sizes_of(given);

    for (const Failure f : failures) {
        SCOPED_TRACE(std::string(f.instance) + " " + f.access);
        rp::memory::make_current(nullptr);
        const std::int32_t before = counter("Sample");
        EXPECT_EQ(put(f.instance, f.access, given), f.status);
        EXPECT_EQ(counter("Sample"), before);
        EXPECT_EQ(rp::memory::current(), nullptr) << "the current counter stays as it was";
        EXPECT_EQ(attribute("Sample", "Root", 0, "first")->value, missing);
    }
    for (const Failure f : failures) {
        SCOPED_TRACE(std::string(f.instance) + " " + f.access);
        arrays out = sentinels(sizes);
        EXPECT_EQ(get(f.instance, f.access, out), f.status);
        EXPECT_EQ(out, fill_values(sizes));
    }
    for (const Failure f : failures) {
        SCOPED_TRACE(std::string(f.instance) + " " + f.access);
        const size_answer answer = get_size(f.instance, f.access);
        EXPECT_EQ(answer.status, f.status);
        EXPECT_EQ(answer.sizes, (counts{0, 0, 0, 0, 0, 0}));
    }
    EXPECT_EQ(messages(),
              rp_test::read_text(rp_test::data_path("transfer/lookup_failures.expected")));
}

// rp_getsize clears the status itself: the count sets it only when it fails.
TEST_F(Lookup, SizeCountWritesTheStatusOnlyOnFailure) {
    counts s{};
    int status = 9;
    rp::size_count("Sample", "Pair", &s.n_ints, &s.n_int_counts, &s.n_reals, &s.n_real_counts,
                   &s.n_chars, &s.n_char_counts, &status);
    EXPECT_EQ(status, 9);
    EXPECT_EQ(s, (counts{2, 0, 0, 0, 0, 0}));
    rp::size_count("Sample", "Nowhere", &s.n_ints, &s.n_int_counts, &s.n_reals, &s.n_real_counts,
                   &s.n_chars, &s.n_char_counts, &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(s, (counts{0, 0, 0, 0, 0, 0}));
}

// An instance or an access without a root object moves nothing and reports nothing.
TEST_F(Lookup, MissingRootObjectReturnsSilently) {
    rp::append_instance("Empty");
    const arrays given{{1}, {}, {}, {}, {}, {}};
    EXPECT_EQ(put("Empty", "Pair", given), 0);
    arrays out = sentinels({2, 1, 0, 0, 0, 0});
    EXPECT_EQ(get("Empty", "Pair", out), 0);
    EXPECT_EQ(out, fill_values({2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(get_size("Empty", "Pair").status, 0);
    EXPECT_EQ(get_size("Empty", "Pair").sizes, (counts{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(messages(), "");
}

} // namespace
} // namespace transfer_test
