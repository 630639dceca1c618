// SPDX-License-Identifier: Apache-2.0
// reposit_int.hpp, compiled as C++17: the guard, failures thrown with their status and text,
// statuses that are not failures returned, transfers through vectors, spans and braced lists,
// the look-inside calls with typed values, and the scoped lock.
#include "reposit_int/reposit_int.hpp"

#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace rp = reposit_int;
using kind = rp::definition_kind;
using type = rp::attribute_type;

// Built outside any test, so data_path has to work without a fixture or a started library.
const std::string engine_model = rp_test::data_path("../examples/engine.def");

// The library started on the engine model, with an engine of two cylinders.
struct engine {
    // Declared first, so the library is running before the constructor body reads the model and is
    // closed after the other members are gone. The object pointers below belong to the library and
    // must not be used once it has closed.
    rp::library library{rp_test::scratch_path("header.messages")};
    rp_object* root = nullptr;
    std::vector<rp_object*> cylinders;

    engine() {
        // The status is checked because a file with reported lines returns another status instead
        // of throwing.
        EXPECT_EQ(rp::read("", engine_model), RP_STATUS_OK);
        root = rp::new_instance("E1", "Engine");
        for (int i = 0; i < 2; ++i)
            cylinders.push_back(rp::allocate("E1", "Cylinder", root));
    }
};

// The inner scope ends the guard before the last checks. The instance is then gone, and looking
// for it gives null instead of an exception, while the message file stays on disk.
TEST(CppHeader, TheGuardClosesTheLibraryAtTheEndOfItsScope) {
    {
        engine e;
        EXPECT_EQ(rp::find_instance("E1"), e.root);
    }
    EXPECT_EQ(rp::find_instance("E1"), nullptr);
    EXPECT_TRUE(rp_test::file_exists(rp_test::scratch_path("header.messages")));
}

// When a constructor throws, the destructor of that object does not run, so closing the library
// cannot be left to the guard's destructor.
TEST(CppHeader, AMessageFileThatCannotBeCreatedThrowsAndClosesTheLibrary) {
    try {
        rp::library library(rp_test::scratch_path("no/such/folder/header.messages"));
        FAIL() << "no error thrown";
    } catch (const rp::error& e) {
        EXPECT_EQ(e.entry_point(), "rp_initialize");
        EXPECT_EQ(e.status(), RP_INITIALIZE_NO_MESSAGE_FILE);
    }
    // The plain C call is used because the wrapper would turn this status into an exception. The
    // answer shows that the library holds no template named Engine.
    rp_object* root = nullptr;
    int status = 0;
    rp_new("E1", "Engine", &root, &status);
    EXPECT_EQ(status, RP_NEW_NO_SUCH_TEMPLATE);
}

// Each case holds a call, the entry point it should blame and the status it should carry. The
// engine must outlive the list, since some of the lambdas capture it by reference.
TEST(CppHeader, FailuresThrowTheirEntryPointStatusAndText) {
    engine e;
    struct failure {
        std::function<void()> call;
        std::string entry_point;
        int status;
    };
    // The order matters in one place: creating E2 from an unknown template must leave no E2
    // behind, because the later cases expect that instance to be missing. rp::get blames
    // rp_getsize, since it asks for the sizes before it fetches any values.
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
        {[] { rp::definitions(static_cast<kind>(7)); }, "rp_definitions", RP_INSPECT_NO_SUCH_KIND},
        {[] { rp::children(kind::instance, "E1", nullptr); }, "rp_children", RP_INSPECT_BAD_OBJECT},
        {[&] { rp::object_name(kind::template_, "Engine", e.root); }, "rp_objectname",
         RP_INSPECT_BAD_OBJECT},
        {[&] { rp::attributes(kind::instance, "E2", e.root); }, "rp_attributes",
         RP_INSPECT_NO_SUCH_DEFINITION},
    };
    for (const failure& f : failures) {
        SCOPED_TRACE(f.entry_point + " " + std::to_string(f.status));
        try {
            f.call();
            // Records the failure and goes on to the next case, where FAIL would leave the whole
            // test.
            ADD_FAILURE() << "no error thrown";
        } catch (const rp::error& error) {
            EXPECT_EQ(error.entry_point(), f.entry_point);
            EXPECT_EQ(error.status(), f.status);
            // The text is taken from the library, so this test fixes how the message is put
            // together and not the wording of the status.
            const std::string text = rp_status_text(f.entry_point.c_str(), f.status);
            EXPECT_EQ(error.what(),
                      f.entry_point + ": " + text + " (status " + std::to_string(f.status) + ")");
        }
    }
}

// The line with "Colour" is reported, yet the rest of the template is kept: the status comes back
// as a return value and an instance can be made from it.
TEST(CppHeader, AFileWithReportedLinesIsReadNotThrown) {
    rp::library library(rp_test::scratch_path("header.messages"));
    const std::string file = rp_test::scratch_path("reported.def");
    rp_test::write_file(file, "Template T\n  Object T\n    Colour x\n  EndObject\nEndTemplate\n");
    EXPECT_EQ(rp::read("", file), RP_READ_REPORTED);
    EXPECT_NE(rp::new_instance("I", "T"), nullptr);
}

TEST(CppHeader, ValuesRoundTripThroughVectorsAndSpans) {
    engine e;
    // Identity reaches into the fuel system, so that object has to exist before the injector and
    // pressure can be stored. AttributesComeWithTypedValues makes none and passes no values for
    // them.
    rp::allocate("E1", "FuelSystem", e.root);
    // Identity: name, cylinders, fuel_kind, torque_curve, then the fuel system's injector
    // and pressure.
    rp::values stored;
    stored.ints = {2, 1};
    // One flat list for all reals of the access: the count of 3 below gives the first three to
    // torque_curve, and 2.5e7 is left for the pressure.
    stored.reals = {180.0, 240.0, 210.0, 2.5e7};
    stored.real_counts = {3};
    // The strings stand end to end without separators. The counts 7 and 5 cut them into "V2 demo"
    // and "piezo", and together they must cover all 12 characters.
    stored.chars = "V2 demopiezo";
    stored.char_counts = {7, 5};
    rp::put("E1", "Identity", stored);

    // This form of get returns vectors that it sizes itself; the form used for Geometry below
    // fills arrays of the caller.
    const rp::values read = rp::get("E1", "Identity");
    EXPECT_EQ(read.ints, stored.ints);
    EXPECT_EQ(read.int_counts, stored.int_counts);
    EXPECT_EQ(read.reals, stored.reals);
    EXPECT_EQ(read.real_counts, stored.real_counts);
    EXPECT_EQ(read.chars, stored.chars);
    EXPECT_EQ(read.char_counts, stored.char_counts);

    // Geometry from a C array and a std::array, back into caller arrays.
    const double geometry[] = {0.0016, 0.086, 0.094, 0.0862, 0.0938};
    // The arguments are integers, integer counts, reals, real counts, characters and character
    // counts. Geometry takes reals alone, so the other five are empty.
    rp::put("E1", "Geometry", {}, {}, geometry, {}, {}, {});
    std::array<double, 5> back{};
    rp::get("E1", "Geometry", {}, {}, back, {}, {}, {});
    EXPECT_EQ(std::vector<double>(back.begin(), back.end()),
              std::vector<double>(std::begin(geometry), std::end(geometry)));
    const rp::sizes sizes = rp::getsize("E1", "Geometry");
    EXPECT_EQ(sizes.reals, 5);
    // Sizes are not negative, so a sum of 0 means that each of the five is 0.
    EXPECT_EQ(sizes.ints + sizes.int_counts + sizes.real_counts + sizes.chars + sizes.char_counts,
              0);
}

// Every array of put as a braced list, one starting with 0 among them: a list of two ints is
// two values, not a null pointer and a count.
TEST(CppHeader, BracedListsGoInAsArrays) {
    engine e;
    rp::allocate("E1", "FuelSystem", e.root);
    // The 0 is stored as the number of cylinders and must come back as 0, not as a missing value.
    rp::put("E1", "Identity", {0, 2}, {}, {180.0, 240.0, 210.0, 2.5e7}, {3}, "V2 demopiezo",
            {7, 5});
    const rp::values read = rp::get("E1", "Identity");
    EXPECT_EQ(read.ints, (std::vector<int>{0, 2}));
    EXPECT_EQ(read.reals, (std::vector<double>{180.0, 240.0, 210.0, 2.5e7}));
    EXPECT_EQ(read.real_counts, std::vector<int>{3});
    EXPECT_EQ(read.chars, "V2 demopiezo");
    EXPECT_EQ(read.char_counts, (std::vector<int>{7, 5}));
}

TEST(CppHeader, DefinitionsTellTheirNamesTemplatesAndRoots) {
    engine e;
    EXPECT_EQ(rp::definitions(kind::template_), std::vector<std::string>{"Engine"});
    EXPECT_EQ(rp::definitions(kind::access),
              (std::vector<std::string>{"Geometry", "Identity", "Valves"}));
    // Reference comes with the model file and E1 from the fixture, so the list follows the order
    // in which they were made.
    EXPECT_EQ(rp::definitions(kind::instance), (std::vector<std::string>{"Reference", "E1"}));

    // The lookup ignores letter case, but the result carries the stored spelling.
    const std::optional<rp::definition> instance = rp::find_definition(kind::instance, "e1");
    // ASSERT stops the test here, because reading an empty optional below would be undefined.
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->name, "E1");
    EXPECT_EQ(instance->template_name, "Engine");
    EXPECT_EQ(instance->root, e.root);
    // From here on this variable hides the struct of the same name.
    const std::optional<rp::definition> engine = rp::find_definition(kind::template_, "Engine");
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->template_name, "");
    // An unknown name gives an empty optional, whereas rp::attributes throws for an unknown
    // definition.
    EXPECT_FALSE(rp::find_definition(kind::access, "NoSuchAccess"));

    // A template's objects are walked as an instance's are.
    std::vector<std::string> template_children;
    for (rp_object* child : rp::children(kind::template_, "Engine", engine->root))
        template_children.push_back(rp::object_name(kind::template_, "Engine", child));
    EXPECT_EQ(template_children, (std::vector<std::string>{"Cylinder", "FuelSystem"}));
    // The template lists Cylinder once and also a FuelSystem, while the instance holds just what
    // was allocated: the two cylinders of the fixture, compared by pointer and in order.
    EXPECT_EQ(rp::children(kind::instance, "E1", e.root), e.cylinders);
    EXPECT_EQ(rp::object_name(kind::instance, "E1", e.cylinders[1]), "Cylinder");
}

TEST(CppHeader, AttributesComeWithTypedValues) {
    engine e;
    rp::put("E1", "Identity", {4, 2}, {}, {180.0, 240.0}, {2}, "V4", {2});
    // The attributes are expected in this order. Identity does not carry displacement, so it keeps
    // the missing real, and the enumeration comes back as a plain integer.
    const std::vector<rp::attribute> expected = {
        {"name", type::string, std::string("V4")},
        {"cylinders", type::integer, 4},
        {"fuel_kind", type::enum_, 2},
        {"displacement", type::real, RP_MISSING_REAL},
        {"torque_curve", type::realarray, std::vector<double>{180.0, 240.0}},
    };
    const std::vector<rp::attribute> read = rp::attributes(kind::instance, "E1", e.root);
    // The loop below indexes both vectors by one size, so a difference has to end the test first.
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(read[i].name, expected[i].name);
        EXPECT_EQ(read[i].type, expected[i].type);
        EXPECT_EQ(read[i].value, expected[i].value);
    }

    // Unset: the missing integer, and an array that holds nothing.
    rp::put("E1", "Valves", {1}, {3}, {}, {}, {}, {});
    const std::vector<rp::attribute> cylinder =
        rp::attributes(kind::instance, "E1", e.cylinders[0]);
    ASSERT_EQ(cylinder.size(), 4u);
    EXPECT_EQ(cylinder[0].value, rp::attribute::value_type(1));
    EXPECT_EQ(cylinder[1].value, rp::attribute::value_type(RP_MISSING_REAL));
    EXPECT_EQ(cylinder[3].type, type::intarray);
    EXPECT_EQ(cylinder[3].value, rp::attribute::value_type(std::vector<int>{
                                     RP_MISSING_INT, RP_MISSING_INT, RP_MISSING_INT}));
    const std::vector<rp::attribute> second = rp::attributes(kind::instance, "E1", e.cylinders[1]);
    // No count reached this cylinder, so its array is empty, unlike the first one's three missing
    // elements.
    EXPECT_EQ(second[0].value, rp::attribute::value_type(RP_MISSING_INT));
    EXPECT_EQ(second[3].value, rp::attribute::value_type(std::vector<int>{}));
}

// The guard nests, the calls under it do not wait, and it lets go of every level when an
// exception leaves its scope (and so does a look-inside call that throws): another thread's
// call then gets through instead of waiting for ever.
TEST(CppHeader, TheScopedLockIsLetGoAtTheEndOfItsScope) {
    // Declared outside the try block, so the library is still running when the second thread calls
    // it.
    engine e;
    try {
        const rp::scoped_lock outer;
        const rp::scoped_lock inner;
        rp::allocate("E1", "Cylinder", e.root);
        EXPECT_EQ(rp::children(kind::instance, "E1", e.root).size(), 3u);
        // The null parent makes this call throw while both guards are held; unwinding then
        // releases the inner one before the outer one.
        rp::children(kind::instance, "E1", nullptr);
        FAIL() << "no error thrown";
    } catch (const rp::error& error) {
        EXPECT_EQ(error.status(), RP_INSPECT_BAD_OBJECT);
    }
    rp_object* found = nullptr;
    // A call from this thread would prove nothing, as the lock lets its own holder in again. If a
    // level were still held, join would hang rather than a check fail. Joining first also makes it
    // valid to read found here.
    std::thread other([&] { found = rp::find_instance("E1"); });
    other.join();
    EXPECT_EQ(found, e.root);
}

// However many match, all come back, and the message file holds no message of an array too
// small.
TEST(CppHeader, QueryReturnsEveryMatchWithoutAMessage) {
    {
        engine e;
        // Together with the two from the fixture this makes 42 matches.
        for (int i = 0; i < 40; ++i)
            e.cylinders.push_back(rp::allocate("E1", "Cylinder", e.root));
        // A sibling of another kind, which the query for cylinders has to leave out.
        rp::allocate("E1", "FuelSystem", e.root);
        EXPECT_EQ(rp::query("E1", "Cylinder", e.root), e.cylinders);
        // A valid parent without matching children gives an empty vector; a null parent for the
        // same object name throws, as the failure list above shows.
        EXPECT_TRUE(rp::query("E1", "Valve", e.cylinders[0]).empty());
    }
    // Read after the inner scope has closed the library, so a message written at any point up to
    // then would show.
    EXPECT_EQ(rp_test::read_file(rp_test::scratch_path("header.messages")), "");
}

} // namespace
