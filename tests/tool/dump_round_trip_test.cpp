// SPDX-License-Identifier: Apache-2.0
// Random repositories, dumped by the library, read back and written again: byte for byte.
#include "dump_reader.h"
#include "dump_writer.h"
#include "json_reader.h"
#include "json_writer.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using random_engine = std::mt19937;

// Builds a random repository from a seed and checks that the library's dumps of it survive the
// reader, the writer and the JSON form byte for byte. Random template shapes are turned into a
// definition file, which the library loads; instances are then grown from the same shapes and
// filled with values. One random engine is passed through all these steps, so adding or moving a
// draw changes everything after it for that seed. The library must be initialized before it reads
// the file, and the file read before instances are made; it is closed after the last dump.
int pick(random_engine& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}
// Draws from 1 to 100, so 0 percent is never true and 100 percent always is.
bool chance(random_engine& random, int percent) {
    return pick(random, 1, 100) <= percent;
}
// The list must not be empty, or the range handed to pick would end at -1. The result refers into
// the list, so a list made on the spot may only be used within the same statement.
template <class T> const T& one_of(random_engine& random, const std::vector<T>& items) {
    return items[static_cast<std::size_t>(pick(random, 0, static_cast<int>(items.size()) - 1))];
}

// random_template stores a type as an index from 0 to 5 into this list, so its range has to change
// along with the number of words.
constexpr const char* type_words[] = {"Integer", "Enum", "Real", "String", "Intarray", "Realarray"};

// A name token of a definition file: any bytes but blanks, line ends, '%' and (for Windows
// text mode) Ctrl-Z; HTML, quotes, backslashes, control bytes and bytes above 127 included.
// The serial number after '#' keeps names unique whatever their letter case.
std::string token_name(random_engine& random, int serial, int longest = 48) {
    std::string name;
    const std::string suffix = "#" + std::to_string(serial);
    // One name in five is filled up to exactly `longest` bytes: with serial 7 and a limit of 48,
    // 46 bytes go before "#7". The others get at most 12 bytes before the suffix, or none at all.
    const int length =
        chance(random, 20) ? longest - static_cast<int>(suffix.size()) : pick(random, 0, 12);
    // Loops on the size reached and not on a counter, because rejected bytes add nothing.
    while (static_cast<int>(name.size()) < length) {
        const int byte = chance(random, 70) ? pick(random, 'a', 'z') : pick(random, 1, 255);
        // '#' is refused too, so that the only one in a name starts the serial number and two
        // names with different numbers can't be equal.
        if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '%' || byte == '#' ||
            byte == 0x1a)
            continue;
        name += static_cast<char>(byte);
    }
    return name + suffix;
}

struct template_object {
    std::string name;
    int parent;                                          // index of the parent, -1 for the root
    std::vector<std::pair<int, std::string>> attributes; // type index, name
};

// Object 0 is the root, and a parent always has a smaller index than its children. The nesting is
// found through the parent indices by children_of.
struct template_shape {
    std::string name;
    std::vector<template_object> objects; // in preorder
};

// A tree that is sometimes a long chain (deeper than the dump's value padding), sometimes
// wide; every object carries up to six attributes of any type.
template_shape random_template(random_engine& random, int serial, int& names) {
    // The template name takes its number from `serial`, while objects and attributes share the
    // running counter `names`.
    template_shape shape{token_name(random, serial, 40), {}};
    const int count = pick(random, 1, 30);
    const bool chain = chance(random, 30);
    for (int i = 0; i < count; ++i) {
        // Only the first object keeps the parent -1. Any later one hangs below an object with a
        // smaller index, the one just before it in a chain, so there is one root and no cycle.
        template_object object{token_name(random, ++names), -1, {}};
        if (i > 0)
            object.parent = chain ? i - 1 : pick(random, 0, i - 1);
        const int attributes = pick(random, 0, 6);
        for (int a = 0; a < attributes; ++a)
            object.attributes.emplace_back(pick(random, 0, 5), token_name(random, ++names));
        shape.objects.push_back(object);
    }
    return shape;
}

// Returns indices in rising order, which sets the order of siblings in the definition file; a leaf
// gives an empty list.
std::vector<int> children_of(const template_shape& shape, int parent) {
    std::vector<int> children;
    for (int i = 0; i < static_cast<int>(shape.objects.size()); ++i)
        if (shape.objects[i].parent == parent)
            children.push_back(i);
    return children;
}

// Object lines of `object` and its subtree. `keep` chooses which objects and attributes to
// write (an access); `repeat` how many times each child appears (an instance).
template <class Keep, class Repeat>
void write_objects(std::string& text, const template_shape& shape, int object, Keep&& keep,
                   Repeat&& repeat) {
    // `object` itself is written without asking `keep`, so even a random part has its root.
    const template_object& o = shape.objects[object];
    text += "Object " + o.name + "\n";
    for (const auto& [type, name] : o.attributes)
        if (keep())
            text += std::string(type_words[type]) + " " + name + "\n";
    // `keep` is asked once for each child, and a refusal drops the whole subtree. `repeat` may
    // return 0, which drops it as well. Each copy makes its own draws further down, so two copies
    // of a child can differ.
    for (const int child : children_of(shape, object))
        if (keep())
            for (int n = repeat(); n > 0; --n)
                write_objects(text, shape, child, keep, repeat);
    text += "EndObject\n";
}

// A definition file of templates, accesses (one selecting everything, one a random part)
// and instances whose attributes all start unset.
std::string definition_file(random_engine& random, const std::vector<template_shape>& shapes) {
    std::string text;
    const auto all = [] { return true; };
    const auto once = [] { return 1; };
    const auto some = [&] { return chance(random, 60); };
    const auto few = [&] { return pick(random, 0, 2); };
    for (const template_shape& shape : shapes) {
        text += "Template " + shape.name + "\n";
        write_objects(text, shape, 0, all, once);
        // grow_instance builds this access name again as "All" and the template name, so the two
        // places have to agree.
        text += "EndTemplate\nAccess All" + shape.name + "\n";
        write_objects(text, shape, 0, all, once);
        text += "EndAccess\nAccess Part" + shape.name + "\n";
        write_objects(text, shape, 0, some, once);
        // Each chosen child appears zero to two times here, unlike in the template and the
        // accesses, where it appears once.
        text += "EndAccess\nInstance File" + shape.name + "\n";
        write_objects(text, shape, 0, some, few);
        text += "EndInstance\n";
    }
    return text;
}

int int_value(random_engine& random) {
    // Holds both limits of int, and 99999999 together with the numbers on either side of it.
    static const std::vector<int> edges = {0,
                                           -1,
                                           1,
                                           99999999,
                                           std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max(),
                                           99999998,
                                           100000000};
    return chance(random, 40) ? one_of(random, edges) : pick(random, -100000, 100000);
}

double real_value(random_engine& random) {
    // Covers both zeros, NaN and infinity of either sign, the smallest and largest magnitudes, and
    // 1.0e35 together with the next double above it.
    static const std::vector<double> edges = {
        0.0,
        -0.0,
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        1.0e35,
        std::nextafter(1.0e35, 2.0e35),
        -1.0e35,
        DBL_MIN,
        std::numeric_limits<double>::denorm_min(),
        DBL_MAX,
        -DBL_MAX,
        99999.99999,
        1.23456789e-300,
    };
    if (chance(random, 40))
        return one_of(random, edges);
    // The power of ten is drawn separately, so that small and large magnitudes come up alike; a
    // plain uniform draw would hardly ever give a tiny number.
    return std::uniform_real_distribution<double>(-1, 1)(random) *
           std::pow(10.0, pick(random, -40, 40));
}

// Random values for everything an access reaches: counts from negative to a dozen, and
// value arrays that sometimes run out before the counts do.
void store_random_values(random_engine& random, const std::string& instance,
                         const std::string& access) {
    int n_ints = 0, n_int_counts = 0, n_reals = 0, n_real_counts = 0, n_chars = 0,
        n_char_counts = 0, status = -1;
    // Asks how many values and counts the access covers in this instance; the sizes of the arrays
    // below follow from the answer.
    rp_getsize(instance.c_str(), access.c_str(), &n_ints, &n_int_counts, &n_reals, &n_real_counts,
               &n_chars, &n_char_counts, &status);
    ASSERT_EQ(status, 0);
    // One element more than needed keeps the vector from being empty, so data() can be passed even
    // when n is 0.
    auto counts = [&](int n) {
        std::vector<int> c(static_cast<std::size_t>(n) + 1);
        for (int& count : c)
            count = pick(random, -2, 12);
        return c;
    };
    std::vector<int> int_counts = counts(n_int_counts), real_counts = counts(n_real_counts),
                     char_counts = counts(n_char_counts);
    // With 2 counts and 3 single integers the size lies between 1 and 28. Since each count can be
    // as high as 12, the array can be shorter than what the counts ask for.
    std::vector<int> ints(static_cast<std::size_t>(pick(random, 0, 12 * n_int_counts + n_ints)) +
                          1);
    for (int& v : ints)
        v = int_value(random);
    std::vector<double> reals(
        static_cast<std::size_t>(pick(random, 0, 12 * n_real_counts + n_reals)) + 1);
    for (double& v : reals)
        v = real_value(random);
    std::string chars(static_cast<std::size_t>(pick(random, 0, 12 * n_char_counts)) + 1, ' ');
    // One byte in five is a NUL, line end or blank, which text handling is most likely to lose;
    // the others are any byte at all.
    for (char& c : chars)
        c = static_cast<char>(chance(random, 20)
                                  ? one_of(random, std::vector<int>{0, '\n', '\r', ' '})
                                  : pick(random, 0, 255));
    // The true array sizes are passed next to the counts, so the library can tell where the values
    // run out.
    rp_putdata(instance.c_str(), access.c_str(), static_cast<int>(ints.size()), ints.data(),
               n_int_counts, int_counts.data(), static_cast<int>(reals.size()), reals.data(),
               n_real_counts, real_counts.data(), static_cast<int>(chars.size()), chars.data(),
               n_char_counts, char_counts.data(), &status);
    ASSERT_EQ(status, 0);
}

// An instance made at run time, with a name of any bytes but the line feed (spaces and
// trailing blanks included), grown object by object as its template allows.
void grow_instance(random_engine& random, const template_shape& shape, int serial) {
    // The blank after "Run" can't come from token_name, so these names also cover blanks inside a
    // name.
    std::string name = "Run " + token_name(random, serial, 60);
    if (chance(random, 30))
        name += "   ";
    rp_object* root = nullptr;
    int status = -1;
    rp_new(name.c_str(), shape.name.c_str(), &root, &status);
    ASSERT_EQ(status, 0) << name;
    // Pairs each library object with its index in shape.objects, which tells the kinds of children
    // it may get. The root has index 0.
    std::vector<std::pair<rp_object*, int>> objects = {{root, 0}};
    const int allocations = pick(random, 0, 60);
    for (int i = 0; i < allocations; ++i) {
        // A copy and not a reference: rp_allocate takes the address of `parent`, and emplace_back
        // below may move the list.
        auto [parent, kind] = one_of(random, objects);
        // A leaf can't take children, so the round passes without an allocation and the drawn
        // number is only an upper limit.
        const std::vector<int> kinds = children_of(shape, kind);
        if (kinds.empty())
            continue;
        const int child_kind = one_of(random, kinds);
        rp_object* child = nullptr;
        rp_allocate(name.c_str(), shape.objects[child_kind].name.c_str(), &parent, &child, &status);
        ASSERT_EQ(status, 0);
        objects.emplace_back(child, child_kind);
    }
    // With no store the values stay as the library set them when it made the objects, which the
    // dump has to show as well.
    for (int stores = pick(random, 0, 2); stores > 0; --stores)
        store_random_values(random, name, "All" + shape.name);
}

void build_random_repository(unsigned seed) {
    random_engine random(seed);
    std::vector<template_shape> shapes;
    int names = 0; // object and attribute names are numbered across all templates
    for (int t = pick(random, 1, 4); t > 0; --t)
        shapes.push_back(random_template(random, static_cast<int>(shapes.size()), names));
    // The file has to exist before rp_read below, and the shapes are kept because grow_instance
    // needs them later.
    rp_test::write_file(rp_test::scratch_path("random.def"), definition_file(random, shapes));
    int status = -1;
    rp_initialize(rp_test::scratch_path("random.messages").c_str(), &status);
    ASSERT_EQ(status, 0);
    // rp_read is given the name of an environment variable and a file name, so the scratch
    // directory has to be in that variable first.
    rp_test::set_env("RP_ROUND_TRIP_DIR", rp_test::scratch_dir().c_str());
    rp_read("RP_ROUND_TRIP_DIR", "random.def", &status);
    ASSERT_EQ(status, 0) << rp_test::read_text(rp_test::scratch_path("random.messages"));
    // Runs on across the templates, so no two instances made here share a number.
    int serial = 0;
    for (const template_shape& shape : shapes)
        for (int n = pick(random, 0, 3); n > 0; --n)
            ASSERT_NO_FATAL_FAILURE(grow_instance(random, shape, ++serial));
}

std::string library_dump(const char* file, int templates, int accesses, int instances) {
    const std::string path = rp_test::scratch_path(file);
    int status = -1;
    rp_dump(path.c_str(), templates, accesses, instances, &status);
    // A function that returns a value can't use ASSERT, so a failed dump is recorded and the
    // reading goes on.
    EXPECT_EQ(status, 0);
    return rp_test::read_file(path);
}

void expect_round_trips(const std::string& dump) {
    using namespace reposit_tool;
    dump_model model;
    const auto failure = read_dump(dump, model);
    ASSERT_FALSE(failure) << "line " << failure->line << ": " << failure->message;
    // Checked before the JSON is made, so a fault in the dump reader or writer shows up here and
    // not as a JSON problem.
    EXPECT_EQ(write_dump(model), dump);

    const std::string json = write_json(model, "random.dump");
    EXPECT_EQ(json.find_first_of("<>&"), std::string::npos) << "raw HTML characters in JSON";
    dump_model from_json;
    const auto json_failure = read_json(json, from_json);
    ASSERT_FALSE(json_failure) << "line " << json_failure->line << ": " << json_failure->message;
    EXPECT_EQ(write_dump(from_json), dump);
    // Writing the JSON a second time also catches differences in the model that a dump would not
    // print.
    EXPECT_EQ(write_json(from_json, "random.dump"), json);
}

class DumpRoundTrip : public testing::TestWithParam<unsigned> {};

TEST_P(DumpRoundTrip, ReaderAndJsonGiveBackTheLibrarysDumpByteForByte) {
    ASSERT_NO_FATAL_FAILURE(build_random_repository(GetParam()));
    // The three flags select templates, accesses and instances. The second dump has instances
    // without their templates, so long names must be told from their values without that help; the
    // third selects no definitions.
    for (const auto& [file, t, a, i] :
         {std::tuple{"all.dump", 1, 1, 1}, {"instances.dump", 0, 0, 1}, {"none.dump", 0, 0, 0}})
        ASSERT_NO_FATAL_FAILURE(expect_round_trips(library_dump(file, t, a, i))) << file;
    rp_close();
}

// The end of Range is left out, so the seeds are 1 to 12.
INSTANTIATE_TEST_SUITE_P(Seeds, DumpRoundTrip, testing::Range(1u, 13u));

} // namespace
