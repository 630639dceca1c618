// SPDX-License-Identifier: Apache-2.0
// reposit_int.hpp, compiled as C++17: the guard, failures thrown with their status and text,
// statuses that are not failures returned, and transfers through vectors and spans.
#include "reposit_int/reposit_int.hpp"

#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace rp = reposit_int;

// Exercises the C++ wrapper around the C interface. Most tests create an engine, whose guard
// member starts the library and whose constructor reads this model and builds the instance E1;
// when the engine leaves its scope the guard closes the library again. Failures are expected as
// rp::error, other outcomes as return values, and a few checks use the C functions or the message
// file to see what the wrapper left behind.
const std::string engine_model = rp_test::data_path("../examples/engine.def");

// The library started on the engine model, with an engine of two cylinders.
struct engine {
    // Members are built in order of declaration and before the constructor's body, so the library
    // is running when the body reads the model.
    rp::library library{rp_test::scratch_path("header.messages")};
    rp_object* root = nullptr;
    // In order of allocation, which the query test relies on when it compares whole vectors. The
    // pointers are borrowed: the objects belong to the library and are not freed here.
    std::vector<rp_object*> cylinders;

    engine() {
        // EXPECT and not ASSERT, because a fatal assertion returns a void expression, which a
        // constructor may not do.
        EXPECT_EQ(rp::read("", engine_model), RP_STATUS_OK);
        root = rp::new_instance("E1", "Engine");
        for (int i = 0; i < 2; ++i)
            cylinders.push_back(rp::allocate("E1", "Cylinder", root));
    }
};

TEST(CppHeader, TheGuardClosesTheLibraryAtTheEndOfItsScope) {
    {
        engine e;
        EXPECT_EQ(rp::find_instance("E1"), e.root);
    }
    // The inner braces have ended the engine's life. An instance that is not found is no failure,
    // so the wrapper returns null here and does not throw.
    EXPECT_EQ(rp::find_instance("E1"), nullptr);
    EXPECT_TRUE(rp_test::file_exists(rp_test::scratch_path("header.messages")));
}

TEST(CppHeader, AMessageFileThatCannotBeCreatedThrowsAndClosesTheLibrary) {
    try {
        // A constructor that throws leaves no object whose destructor could run, so the end of
        // this scope cannot close the library. The rp_new call further down probes the state left
        // behind: it must answer with an ordinary status and know no template.
        rp::library library(rp_test::scratch_path("no/such/folder/header.messages"));
        FAIL() << "no error thrown";
    } catch (const rp::error& e) {
        EXPECT_EQ(e.entry_point(), "rp_initialize");
        EXPECT_EQ(e.status(), RP_INITIALIZE_NO_MESSAGE_FILE);
    }
    rp_object* root = nullptr;
    int status = 0;
    rp_new("E1", "Engine", &root, &status);
    EXPECT_EQ(status, RP_NEW_NO_SUCH_TEMPLATE);
}

TEST(CppHeader, FailuresThrowTheirEntryPointStatusAndText) {
    engine e;
    struct failure {
        // std::function lets rows with and without a capture share one type; those that need the
        // root capture the engine by reference.
        std::function<void()> call;
        std::string entry_point;
        int status;
    };
    // The expected entry point is the C function that failed, not the wrapper's name: rp::get
    // reports rp_getsize because it asks for the sizes first. The rows run in order against one
    // engine and count on E1 existing and E2 not existing. Creating E2 fails for want of its
    // template, so the later rows that delete it and store into it still find no such instance.
    const std::vector<failure> failures = {
        {[] { rp::read("", "no/such/file.def"); }, "rp_read", RP_READ_NOT_OPENED},
        {[] { rp::dump(rp_test::scratch_path("no/such/folder/x.dump")); }, "rp_dump",
         RP_DUMP_NOT_WRITTEN},
        {[] { rp::new_instance("E2", "NoSuchTemplate"); }, "rp_new", RP_NEW_NO_SUCH_TEMPLATE},
        {[] { rp::new_instance("E1", "Engine"); }, "rp_new", RP_NEW_INSTANCE_EXISTS},
        {[] { rp::delete_instance("E2"); }, "rp_delete", RP_DELETE_NO_SUCH_INSTANCE},
        {[&] { rp::allocate("E1", "Valve", e.root); }, "rp_allocate", RP_OBJECT_WRONG_PARENT_KIND},
        {[&] { rp::query("E1", "Valve", nullptr); }, "rp_query", RP_OBJECT_BAD_PARENT},
        {[] { rp::get("E1", "NoSuchAccess"); }, "rp_getsize", RP_TRANSFER_NO_SUCH_ACCESS},
        {[] { rp::put("E2", "Geometry", {}, {}, std::vector<double>{1.0}, {}, {}, {}); },
         "rp_putdata", RP_TRANSFER_NO_SUCH_INSTANCE},
    };
    for (const failure& f : failures) {
        SCOPED_TRACE(f.entry_point + " " + std::to_string(f.status));
        try {
            f.call();
            ADD_FAILURE() << "no error thrown";
        } catch (const rp::error& error) {
            EXPECT_EQ(error.entry_point(), f.entry_point);
            EXPECT_EQ(error.status(), f.status);
            const std::string text = rp_status_text(f.entry_point.c_str(), f.status);
            // Fixes the whole form of the message; status 1 of rp_delete reads "rp_delete: no such
            // instance (status 1)".
            EXPECT_EQ(error.what(),
                      f.entry_point + ": " + text + " (status " + std::to_string(f.status) + ")");
        }
    }
}

TEST(CppHeader, AFileWithReportedLinesIsReadNotThrown) {
    rp::library library(rp_test::scratch_path("header.messages"));
    const std::string file = rp_test::scratch_path("reported.def");
    // The Colour line is the one reported. The rest of the template is still taken in, which the
    // new instance of T below proves.
    rp_test::write_file(file, "Template T\n  Object T\n    Colour x\n  EndObject\nEndTemplate\n");
    EXPECT_EQ(rp::read("", file), RP_READ_REPORTED);
    EXPECT_NE(rp::new_instance("I", "T"), nullptr);
}

TEST(CppHeader, ValuesRoundTripThroughVectorsAndSpans) {
    engine e;
    rp::allocate("E1", "FuelSystem", e.root);
    // Identity: name, cylinders, fuel_kind, torque_curve, then the fuel system's injector
    // and pressure.
    rp::values stored;
    stored.ints = {2, 1};
    // Single values and array elements share one list, in the order of the access: the first three
    // are the torque curve, the last is the pressure. Only arrays have a count, hence the single 3
    // below.
    stored.reals = {180.0, 240.0, 210.0, 2.5e7};
    stored.real_counts = {3};
    // Strings are joined without a separator and told apart by their counts: 7 characters give "V2
    // demo", the next 5 give "piezo".
    stored.chars = "V2 demopiezo";
    stored.char_counts = {7, 5};
    rp::put("E1", "Identity", stored);

    const rp::values read = rp::get("E1", "Identity");
    EXPECT_EQ(read.ints, stored.ints);
    // Never filled above, so this expects an access without integer arrays to give back an empty
    // list.
    EXPECT_EQ(read.int_counts, stored.int_counts);
    EXPECT_EQ(read.reals, stored.reals);
    EXPECT_EQ(read.real_counts, stored.real_counts);
    EXPECT_EQ(read.chars, stored.chars);
    EXPECT_EQ(read.char_counts, stored.char_counts);

    // Geometry from a C array and a std::array, back into caller arrays.
    const double geometry[] = {0.0016, 0.086, 0.094, 0.0862, 0.0938};
    rp::put("E1", "Geometry", {}, {}, geometry, {}, {}, {});
    std::array<double, 5> back{};
    // Fills the caller's array in place; its length matches the five reals that getsize reports
    // below.
    rp::get("E1", "Geometry", {}, {}, back, {}, {}, {});
    EXPECT_EQ(std::vector<double>(back.begin(), back.end()),
              std::vector<double>(std::begin(geometry), std::end(geometry)));
    const rp::sizes sizes = rp::getsize("E1", "Geometry");
    EXPECT_EQ(sizes.reals, 5);
    EXPECT_EQ(sizes.ints + sizes.int_counts + sizes.real_counts + sizes.chars + sizes.char_counts,
              0);
}

// However many match, all come back, and the message file holds no message of an array too
// small.
TEST(CppHeader, QueryReturnsEveryMatchWithoutAMessage) {
    {
        engine e;
        for (int i = 0; i < 40; ++i)
            e.cylinders.push_back(rp::allocate("E1", "Cylinder", e.root));
        rp::allocate("E1", "FuelSystem", e.root);
        // With the engine's own two this makes 42 cylinders. Comparing vectors checks their order
        // as well, and that the fuel system under the same parent is not among them.
        EXPECT_EQ(rp::query("E1", "Cylinder", e.root), e.cylinders);
        // A valid parent without matches gives an empty vector, unlike the null parent above,
        // which throws.
        EXPECT_TRUE(rp::query("E1", "Valve", e.cylinders[0]).empty());
    }
    // Read after the inner scope, once the guard has closed the library.
    EXPECT_EQ(rp_test::read_file(rp_test::scratch_path("header.messages")), "");
}

} // namespace
