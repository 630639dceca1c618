// SPDX-License-Identifier: Apache-2.0
// The indexed lookups against the plain walks they stand in for: seeded random sequences of
// reads, creations, allocations, queries, stores, retrievals, size queries, deletions and
// dumps run once with the indexes and once without, in one process, one library cycle each;
// every status, handle order, value, message file and dump must agree. They run at the
// library's own thresholds and with every tree kept, and each shows that the indexes kept
// trees along the way: a comparison of the walk with itself would prove nothing.
#include "reposit_int/reposit_int.h"

#include "core/consistency.h"
#include "core/names.h"
#include "core/state.h"
#include "core/test_hooks.h"
#include "reader/definition_reader.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One seed drives an instance writer, which writes the definition files once, and two sequence
// objects, which replay the same random operations on them with the indexes on and then off. Each
// sequence appends what the library answers to a text trace, and the test compares the two traces
// as strings. Later draws depend on the handles met so far, so the first differing answer also
// changes the operations that follow it. The variable named here holds the scratch directory and
// must be set before the first read.
constexpr const char* directory_variable = "RP_DIFFERENTIAL_DIR";

// Plant's object tree: its template, and an access that selects all of it.
constexpr const char* plant_objects = R"(  Object Site
    Integer id
    String title
    Object Unit
      Integer n
      Real w
      Intarray codes
      Object Part
        Realarray series
        Enum mode
        Object Bolt
          Integer size
        EndObject
      EndObject
    EndObject
    Object Line
      Real speed
      String tag
    EndObject
    Object Store
      Intarray bins
    EndObject
  EndObject
)";

// Base and Leaf are absent from the kind table below, so a request under one of their objects
// keeps its randomly drawn kind.
constexpr const char* other_template = R"(Template Other
  Object Base
    Integer first
    Object Leaf
      Real r
    EndObject
  EndObject
EndTemplate
)";

// Units and Lines leave parts of Plant out and list others in another order than the template:
// codes before n, Store before Line. A lookup that relied on template order would return values in
// the wrong places here.
constexpr const char* views = R"(Access Units
  Object Site
    Object Unit
      Intarray codes
      Integer n
      Object Part
        Realarray series
      EndObject
    EndObject
  EndObject
EndAccess
Access Lines
  Object Site
    Object Store
      Intarray bins
    EndObject
    Object Line
      String tag
      Real speed
    EndObject
  EndObject
EndAccess
Access OtherView
  Object Base
    Integer first
    Object Leaf
      Real r
    EndObject
  EndObject
EndAccess
)";

// Wide's shape: a root of many attributes over a child of many attributes and many kinds of
// one attribute each; the first kind names are those that run past the attribute index's
// threshold and the kind index's runs alike.
constexpr int wide_attributes = 20;
// Twelve attributes over six keywords give Cell two of each type.
constexpr int cell_attributes = 12;
constexpr int wide_kinds = 12;
// The order matters: attribute i gets keyword i % 6, and the access WideSome spells out the
// keywords that result.
constexpr const char* keywords[] = {"Integer", "Real", "String", "Intarray", "Realarray", "Enum"};

// Pairs each generated name with a keyword in rotation: stem "a" with n = 20 runs from Integer a0
// to Real a19, and a13 is Real because 13 % 6 is 1. The keywords point at literals; the names are
// owned by the list.
std::vector<std::pair<const char*, std::string>> numbered_attributes(const char* stem, int n) {
    std::vector<std::pair<const char*, std::string>> list;
    for (int i = 0; i < n; ++i)
        list.emplace_back(keywords[i % 6], stem + std::to_string(i));
    return list;
}

std::string attribute_lines(const std::vector<std::pair<const char*, std::string>>& list,
                            const std::string& indent, bool reversed) {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Reversed, index 0 of a list of 20 reads entry 19 and index 19 reads entry 0.
        const auto& [keyword, name] = list[reversed ? list.size() - 1 - i : i];
        text += indent + keyword + " " + name + "\n";
    }
    return text;
}

// Wide's objects, in template order or, for the access, every list reversed.
std::string wide_objects(bool reversed) {
    std::string text = "  Object Broad\n" +
                       attribute_lines(numbered_attributes("a", wide_attributes), "    ", reversed);
    const auto cell =
        "    Object Cell\n" +
        attribute_lines(numbered_attributes("c", cell_attributes), "      ", reversed) +
        "    EndObject\n";
    std::string kinds;
    for (int i = 0; i < wide_kinds; ++i) {
        const int k = reversed ? wide_kinds - 1 - i : i;
        kinds += "    Object K" + std::to_string(k) + "\n      Integer v\n    EndObject\n";
    }
    // The children swap places too: the template has Cell and then K0 to K11, the access K11 down
    // to K0 and then Cell.
    text += reversed ? kinds + cell : cell + kinds;
    return text + "  EndObject\n";
}

// Plant and Everything share one text, so that access selects the whole template by construction.
// WideSome picks a few members out of template order, K7 before Cell before K2, and its keywords
// must agree with the rotation: c8 is String since 8 % 6 is 2, c1 is Real.
std::string definitions() {
    return std::string("Template Plant\n") + plant_objects + "EndTemplate\n" + other_template +
           "Template Wide\n" + wide_objects(false) + "EndTemplate\n" + "Access Everything\n" +
           plant_objects + "EndAccess\n" + views + "Access WideAll\n" + wide_objects(true) +
           "EndAccess\n" + "Access WideSome\n  Object Broad\n    Real a13\n    Integer a0\n" +
           "    Object K7\n      Integer v\n    EndObject\n    Object Cell\n" +
           "      String c8\n      Real c1\n    EndObject\n    Object K2\n" +
           "      Integer v\n    EndObject\n  EndObject\nEndAccess\n";
}

// What each kind may hold below it, and its attributes, as the template says.
struct kind {
    // The pointers in this struct own nothing; the strings behind them must outlive the table.
    const char* name;
    std::vector<const char*> children;
    std::vector<std::pair<const char*, const char*>> attributes; // keyword, name
};
// Builds by hand for Plant, and from the same generators as the template text for Wide, the table
// from which requests and instance files choose kinds that fit. A change to the template texts
// above has to be repeated here.
std::map<std::string, kind> kinds_of_templates() {
    std::map<std::string, kind> all = {
        {"Site", {"Site", {"Unit", "Line", "Store"}, {{"Integer", "id"}, {"String", "title"}}}},
        {"Unit", {"Unit", {"Part"}, {{"Integer", "n"}, {"Real", "w"}, {"Intarray", "codes"}}}},
        {"Part", {"Part", {"Bolt"}, {{"Realarray", "series"}, {"Enum", "mode"}}}},
        {"Bolt", {"Bolt", {}, {{"Integer", "size"}}}},
        {"Line", {"Line", {}, {{"Real", "speed"}, {"String", "tag"}}}},
        {"Store", {"Store", {}, {{"Intarray", "bins"}}}},
    };
    // The names live as long as the map's strings below: kept in a static list.
    static const auto broad = numbered_attributes("a", wide_attributes);
    static const auto cell = numbered_attributes("c", cell_attributes);
    // The list is complete before a pointer into it is taken. Short names may be stored inside the
    // string objects themselves, so growing the vector later could leave the pointers dangling.
    static const std::vector<std::string> kind_names = [] {
        std::vector<std::string> names;
        for (int i = 0; i < wide_kinds; ++i)
            names.push_back("K" + std::to_string(i));
        return names;
    }();
    // The reference stays valid while further kinds are inserted below, because a std::map does
    // not move its elements.
    kind& b = all["Broad"] = {"Broad", {"Cell"}, {}};
    for (const auto& [keyword, name] : broad)
        b.attributes.emplace_back(keyword, name.c_str());
    kind& c = all["Cell"] = {"Cell", {}, {}};
    for (const auto& [keyword, name] : cell)
        c.attributes.emplace_back(keyword, name.c_str());
    // Each numbered kind is entered twice: as a possible child of Broad and as a childless kind of
    // its own with the single attribute v.
    for (const std::string& name : kind_names) {
        b.children.push_back(name.c_str());
        all[name] = {name.c_str(), {}, {{"Integer", "v"}}};
    }
    return all;
}
// Holds the kinds of Wide as well as those of Plant.
const std::map<std::string, kind> plant = kinds_of_templates();

// Mixes root kinds, child kinds, names in another letter case and Nope, which no template
// declares, so that failing lookups are compared along with successful ones.
const std::vector<std::string> kinds = {"Unit", "Part", "Bolt", "Line", "Store", "Site",
                                        "unit", "LINE", "Base", "Leaf", "Nope",  "Cell",
                                        "K0",   "k5",   "K11",  "Broad"};
// None is not defined, and two names differ in letter case from their definitions.
const std::vector<std::string> accesses = {"Everything", "Units",   "lines",   "OtherView",
                                           "None",       "WideAll", "widesome"};

// Definition files beside the definitions: every fourth of Wide, the others of Plant.
constexpr int files = 30;

// Narrows a size to the int that the library's parameters and pick() take; the containers here
// hold a few dozen elements at most.
int size_of(const auto& v) {
    return static_cast<int>(v.size());
}

class sequence {
  public:
    explicit sequence(unsigned seed) : random_(seed) {}

    // Runs the whole sequence in one library cycle and returns everything it observed; trees
    // are kept from `kept_from` objects on (0: the library's own threshold).
    std::string run(bool indexed, std::int64_t kept_from) {
        rp::test_hooks::set_indexes_enabled(indexed);
        rp::test_hooks::keep_trees_from(kept_from);
        rp::test_hooks::restart_cycle();
        const std::string tag = indexed ? "indexed" : "plain";
        int status = 0;
        rp_initialize(rp_test::scratch_path(tag + ".messages").c_str(), &status);
        read("definitions.def");
        read("file4.def"); // instances of Wide from the start
        read("big.def");   // an instance large enough for the indexes to keep it
        for (int step = 0; step < 600; ++step) {
            one_operation(tag);
            kept = std::max(kept, rp::test_hooks::kept_trees());
            const std::vector<std::string> problems = rp::consistency_problems();
            for (const std::string& problem : problems)
                trace_ << "inconsistent: " << problem << "\n";
        }
        dump(tag);
        rp_close();
        trace_ << rp_test::read_text(rp_test::scratch_path(tag + ".messages"));
        return trace_.str();
    }

    int grown = 0;        // objects allocated
    int listed = 0;       // queries that found two objects or more
    int wide = 0;         // transfers and sizes through an access of Wide that found their instance
    std::size_t kept = 0; // the most trees the indexes kept at once

  private:
    // Needs below to be at least 1, since the distribution is undefined for an empty range;
    // callers with a list that may be empty test it first.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    std::string instance_name() {
        static const std::vector<std::string> names = {
            "I0", "I1", "i1",    "I2",    "F1_0",  "f2_1",  "F3_0",  "F5_1", "Gone",
            "W1", "w2", "F12_0", "F17_1", "F24_0", "F29_1", "F28_0", "F2_0", "Big"};
        return names[pick(static_cast<int>(names.size()))];
    }

    // Mostly an instance of Wide for an access of Wide, so that wide objects and many kinds
    // meet their access; else any name.
    std::string instance_for(const std::string& access) {
        // The F names carry multiples of four, whose files have Broad roots. F4_1 comes from the
        // file read at the start, and as instance_name() does not list it, remove() never asks for
        // its deletion.
        static const std::vector<std::string> wide_ones = {"W1",    "w2",   "F12_0", "F24_1",
                                                           "f28_0", "F4_1", "F8_0"};
        // Four letters are enough to recognise WideAll and widesome among the access names. One
        // time in four a Wide access still gets any instance, to compare the mismatch as well.
        if (!rp::same_name(access.substr(0, 4), "wide") || pick(4) == 0)
            return instance_name();
        return wide_ones[static_cast<std::size_t>(pick(size_of(wide_ones)))];
    }

    // A handle's number: the order in which the sequence first met it.
    int id_of(rp_object* handle, const std::string& instance) {
        if (!handle)
            return -1;
        // Addresses differ between the runs, so the trace shows numbers instead: the first handle
        // met is 0, the next new one 1, and meeting the first again gives 0. A new handle also
        // joins the table from which parents are drawn.
        const auto [entry, fresh] = ids_.try_emplace(handle, next_id_);
        next_id_ += fresh ? 1 : 0;
        if (fresh)
            handles_.push_back({handle, instance});
        return entry->second;
    }

    // One draw in eight gives a null parent and one an address that is no object. The rest give a
    // known handle, which may belong to another instance than the one requested.
    rp_object* some_parent() {
        switch (pick(8)) {
        case 0:
            return nullptr;
        case 1:
            return reinterpret_cast<rp_object*>(&not_an_object_); // only ever compared
        default:
            if (handles_.empty())
                return nullptr;
            return handles_[static_cast<std::size_t>(pick(static_cast<int>(handles_.size())))]
                .object;
        }
    }

    // Handles of a deleted instance are dangling: they leave the table, so that no address
    // that the heap hands out again is ever passed.
    void forget_instance(const std::string& name) {
        // The numbers go together with the handles. If an old entry stayed, a new object at a
        // reused address would inherit its number, and whether that happens depends on the heap of
        // each run. Names are compared with same_name because a handle may have been recorded
        // under another spelling.
        std::vector<known> kept;
        for (const known& k : handles_)
            if (rp::same_name(k.instance, name))
                ids_.erase(k.object);
            else
                kept.push_back(k);
        handles_ = kept;
    }

    // Allocations most often, so that the trees grow; every other operation now and then.
    void one_operation(const std::string& tag) {
        // The numbered cases take 13 of the 24 values and the default the other 11, so about 275
        // of the 600 steps allocate.
        switch (pick(24)) {
        case 0: {
            // Zero stands for the definitions themselves, which are then read once more; 1 to 29
            // are the instance files. A file may come up repeatedly, so definitions that already
            // exist are compared too.
            const int file = pick(files);
            return read(file == 0 ? "definitions.def" : "file" + std::to_string(file) + ".def");
        }
        case 1:
            return create();
        case 2:
        case 3:
        case 4:
            return query();
        case 5:
        case 6:
            return store();
        case 7:
        case 8:
            return retrieve();
        case 9:
            return size();
        case 10:
            return remove();
        case 11:
            return find();
        case 12:
            return dump(tag);
        default:
            return allocate();
        }
    }

    void read(const std::string& name) {
        int status = 0;
        rp_read(directory_variable, name.c_str(), &status);
        trace_ << "read " << name << " " << status << "\n";
    }

    void create() {
        const std::string name = instance_name();
        // Holds another letter case of Plant and one name that is not defined.
        static const char* const templates[] = {"Plant", "plant", "Other", "Missing", "Wide"};
        rp_object* root = nullptr;
        int status = 0;
        const bool wide_name = name[0] == 'W' || name[0] == 'w';
        // A name starting with W gets the template Wide three times in four and otherwise one of
        // the five at random, so 80 percent overall. This keeps W1 and w2 useful to
        // instance_for().
        rp_new(name.c_str(), wide_name && pick(4) != 0 ? "Wide" : templates[pick(5)], &root,
               &status);
        trace_ << "new " << name << " " << status << " " << id_of(root, name) << "\n";
    }

    // Mostly a known handle with its own instance and a kind that fits under it, so that
    // the trees grow; else any name, kind and parent.
    struct request {
        std::string instance;
        std::string kind;
        rp_object* parent;
    };

    request some_request(bool with_children = false) {
        // A braced list is evaluated from left to right, so the draws have a fixed order:
        // instance, kind, parent.
        request r{instance_name(), kinds[static_cast<std::size_t>(pick(size_of(kinds)))],
                  some_parent()};
        if (handles_.empty() || pick(4) == 0)
            return r;
        const known* k = &handles_[static_cast<std::size_t>(pick(size_of(handles_)))];
        // For queries, up to eight redraws look for an object that has children; after that the
        // last one drawn is used as it is. This reads through the handle, so the table must hold
        // live objects only.
        for (int tries = 0; with_children && !k->object->first_child && tries < 8; ++tries)
            k = &handles_[static_cast<std::size_t>(pick(size_of(handles_)))];
        r.instance = k->instance;
        r.parent = k->object;
        // An object whose kind is not in the table, such as Base, keeps the random kind. So does
        // one request in five under a kind that can have children.
        const auto found = plant.find(k->object->name);
        if (found != plant.end() && !found->second.children.empty() && pick(5) != 0)
            r.kind = found->second
                         .children[static_cast<std::size_t>(pick(size_of(found->second.children)))];
        return r;
    }

    void allocate() {
        request r = some_request();
        rp_object* made = nullptr;
        int status = 0;
        // A request may fail on purpose; a handle left null is traced as -1 and does not join the
        // table.
        rp_allocate(r.instance.c_str(), r.kind.c_str(), &r.parent, &made, &status);
        grown += status == 0 ? 1 : 0;
        trace_ << "allocate " << r.instance << " " << r.kind << " " << status << " "
               << id_of(made, r.instance) << "\n";
    }

    void query() {
        request r = some_request(true);
        const std::string& name = r.instance;
        const std::string& kind = r.kind;
        rp_object* parent = r.parent;
        // Covers a negative capacity, zero, and sizes too small for the result. The upper bound
        // must not exceed the 40 slots of the buffer below.
        const int capacity = between(-1, 40);
        std::vector<rp_object*> found(40, nullptr);
        int n = 0, status = 0;
        rp_query(name.c_str(), kind.c_str(), &parent, capacity, found.data(), &n, &status);
        listed += status == 0 && n >= 2 ? 1 : 0;
        trace_ << "query " << name << " " << kind << " " << capacity << " " << status << " " << n
               << ":";
        // The numbers are written in the order returned, so the same objects in another order
        // count as a difference.
        for (int i = 0; i < n; ++i)
            trace_ << " " << id_of(found[static_cast<std::size_t>(i)], name);
        trace_ << "\n";
    }

    struct arrays {
        std::vector<int> ints, int_counts, real_counts, char_counts;
        std::vector<double> reals;
        std::string chars;
    };

    // Sizes are drawn without regard to any access, so arrays are often too short or empty and the
    // library's handling of that is compared too.
    arrays some_arrays() {
        arrays a;
        a.ints.resize(static_cast<std::size_t>(between(0, 40)));
        a.reals.resize(static_cast<std::size_t>(between(0, 40)));
        a.chars.resize(static_cast<std::size_t>(between(0, 30)));
        a.int_counts.resize(static_cast<std::size_t>(between(0, 6)));
        a.real_counts.resize(static_cast<std::size_t>(between(0, 6)));
        a.char_counts.resize(static_cast<std::size_t>(between(0, 6)));
        for (int& v : a.ints)
            v = between(-50, 50);
        // Multiples of 0.125 from -125 to 125 are exact in binary and need at most six significant
        // digits, such as 124.875, so the trace prints them in full.
        for (double& v : a.reals)
            v = between(-1000, 1000) / 8.0;
        for (char& c : a.chars)
            c = static_cast<char>('a' + pick(26));
        // Counts run from -1 to 5, which includes invalid negative lengths and empty arrays.
        for (auto* counts : {&a.int_counts, &a.real_counts, &a.char_counts})
            for (int& v : *counts)
                v = between(-1, 5);
        return a;
    }

    void store() {
        const std::string& access = accesses[static_cast<std::size_t>(pick(size_of(accesses)))];
        const std::string name = instance_for(access);
        arrays a = some_arrays();
        int status = 0;
        // For an empty vector the size passed is 0 and the pointer may be null.
        rp_putdata(name.c_str(), access.c_str(), size_of(a.ints), a.ints.data(),
                   size_of(a.int_counts), a.int_counts.data(), size_of(a.reals), a.reals.data(),
                   size_of(a.real_counts), a.real_counts.data(), size_of(a.chars), a.chars.data(),
                   size_of(a.char_counts), a.char_counts.data(), &status);
        wide += status == 0 && rp::same_name(access.substr(0, 4), "wide") ? 1 : 0;
        trace_ << "put " << name << " " << access << " " << status << "\n";
    }

    void retrieve() {
        const std::string& access = accesses[static_cast<std::size_t>(pick(size_of(accesses)))];
        const std::string name = instance_for(access);
        // The arrays start with random contents, equal in both runs. All of each array is traced
        // below, whatever the status, so an element written in one run and left alone in the other
        // shows up.
        arrays a = some_arrays();
        int status = 0;
        rp_getdata(name.c_str(), access.c_str(), size_of(a.ints), a.ints.data(),
                   size_of(a.int_counts), a.int_counts.data(), size_of(a.reals), a.reals.data(),
                   size_of(a.real_counts), a.real_counts.data(), size_of(a.chars), a.chars.data(),
                   size_of(a.char_counts), a.char_counts.data(), &status);
        wide += status == 0 && rp::same_name(access.substr(0, 4), "wide") ? 1 : 0;
        trace_ << "get " << name << " " << access << " " << status << " ints";
        for (int v : a.ints)
            trace_ << " " << v;
        trace_ << " reals";
        for (double v : a.reals)
            trace_ << " " << v;
        trace_ << " chars ";
        // A zero character is written as a dot, which the random letters cannot be mistaken for.
        for (char c : a.chars)
            trace_ << (c ? c : '.');
        trace_ << " counts";
        for (auto* counts : {&a.int_counts, &a.real_counts, &a.char_counts})
            for (int v : *counts)
                trace_ << " " << v;
        trace_ << "\n";
    }

    void size() {
        const std::string& access = accesses[static_cast<std::size_t>(pick(size_of(accesses)))];
        const std::string name = instance_for(access);
        // The counts start at zero and are traced after a failure as well, so partly filled
        // results must also agree.
        int counts[6] = {}, status = 0;
        rp_getsize(name.c_str(), access.c_str(), &counts[0], &counts[1], &counts[2], &counts[3],
                   &counts[4], &counts[5], &status);
        wide += status == 0 && rp::same_name(access.substr(0, 4), "wide") ? 1 : 0;
        trace_ << "size " << name << " " << access << " " << status;
        for (int c : counts)
            trace_ << " " << c;
        trace_ << "\n";
    }

    void remove() {
        const std::string name = instance_name();
        int status = 0;
        rp_delete(name.c_str(), &status);
        trace_ << "delete " << name << " " << status << "\n";
        // After a failed deletion the handles are kept.
        if (status == 0)
            forget_instance(name);
    }

    void find() {
        const std::string name = instance_name();
        rp_object* root = nullptr;
        int status = 0;
        rp_find(name.c_str(), &root, &status);
        // A root that came from a file can enter the handle table here, since create() never
        // returned it.
        trace_ << "find " << name << " " << status << " " << id_of(root, name) << "\n";
    }

    void dump(const std::string& tag) {
        const std::string path = rp_test::scratch_path(tag + ".dump");
        int status = 0;
        // Two of the flags vary from dump to dump. Each dump reuses the run's one dump file and is
        // copied into the trace at once.
        rp_dump(path.c_str(), pick(2), pick(2), 1, &status);
        trace_ << "dump " << status << "\n" << rp_test::read_text(path);
    }

    struct known {
        rp_object* object;
        // Kept because deletion works by instance name, while the handles are what must be
        // dropped.
        std::string instance;
    };

    std::mt19937 random_;
    // Only its address is used, as a parent that cannot equal an object of the library.
    long not_an_object_ = 0;
    std::ostringstream trace_;
    std::vector<known> handles_;
    // Holds the same handles as the table above: id_of() adds to both and forget_instance()
    // removes from both.
    std::map<rp_object*, int> ids_;
    // Does not go back after a deletion, so a number stands for one object throughout the trace.
    int next_id_ = 0;
};

// An instance file of Plant objects in random order, kinds repeated, attributes in random
// order, with now and then a line the reader reports.
class instance_writer {
  public:
    explicit instance_writer(unsigned seed) : random_(seed) {}

    std::string file(int number) {
        std::string text;
        for (int i = 0; i < 2; ++i) {
            text += "Instance F" + std::to_string(number) + "_" + std::to_string(i) + "\n";
            // File 12 thus holds F12_0 and F12_1 with Broad roots, file 13 two instances with Site
            // roots. The name lists in the sequence rely on this rule.
            object(text, number % 4 == 0 ? "Broad" : "Site", 1);
            text += "EndInstance\n";
        }
        return text;
    }

  private:
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    // Writes one object and, by recursion, its children. The name must be a key of the kind table,
    // because at() throws for others; the roots and the child lists supply only such names.
    void object(std::string& text, const std::string& name, int depth) {
        const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
        text += indent + "Object " + name + "\n";
        const kind& k = plant.at(name);
        // A copy, so that shuffling leaves the shared table in template order.
        std::vector<std::pair<const char*, const char*>> attributes = k.attributes;
        std::shuffle(attributes.begin(), attributes.end(), random_);
        // Each attribute is kept two times in three, so instances differ in which ones they have.
        for (const auto& [keyword, attribute] : attributes)
            if (pick(3) != 0)
                text += indent + "  " + keyword + " " + attribute + "\n";
        if (!attributes.empty() && pick(8) == 0) // message 23
            text += indent + "  " + attributes[0].first + " " + attributes[0].second + "\n";
        // Three of the twelve values add a line that does not fit the template; the other nine add
        // nothing.
        switch (pick(12)) {
        case 0:
            text += indent + "  Integer ghost\n"; // message 27
            break;
        case 1:
            text += indent + "  Object Bolt\n  EndObject\n"; // under the wrong parent, mostly
            break;
        case 2:
            text += indent + "  Object Nowhere\n  EndObject\n"; // message 25
            break;
        default:
            break;
        }
        // Kinds without children end the recursion. Plant's longest path, Site, Unit, Part, Bolt,
        // does so at depth 4, within the depth bound.
        if (depth > 4 || k.children.empty())
            return close(text, indent);
        // Zero to four children, each of a kind drawn anew, so kinds repeat and appear in any
        // order.
        const int count = pick(5);
        for (int c = 0; c < count; ++c)
            object(text,
                   k.children[static_cast<std::size_t>(pick(static_cast<int>(k.children.size())))],
                   depth + 1);
        close(text, indent);
    }

    static void close(std::string& text, const std::string& indent) {
        text += indent + "EndObject\n";
    }

    std::mt19937 random_;
};

// An instance of Plant of 55 objects, past the size from which the indexes keep a tree.
std::string big_instance() {
    std::string text = "Instance Big\n  Object Site\n    Integer id\n";
    for (int unit = 0; unit < 10; ++unit) {
        text += "    Object Unit\n      Integer n\n";
        for (int part = 0; part < 2; ++part)
            text += "      Object Part\n        Object Bolt\n        EndObject\n"
                    "      EndObject\n";
        text += "    EndObject\n";
    }
    for (int line = 0; line < 3; ++line)
        text += "    Object Line\n      Real speed\n    EndObject\n";
    return text + "    Object Store\n    EndObject\n  EndObject\nEndInstance\n";
}

// The sequence of `seed` with the indexes and without, trees kept from `kept_from` objects on.
void indexed_and_plain_agree(unsigned seed, std::int64_t kept_from) {
    rp_test::set_env(directory_variable, rp_test::scratch_dir().c_str());
    rp_test::write_file(rp_test::scratch_path("definitions.def"), definitions());
    rp_test::write_file(rp_test::scratch_path("big.def"), big_instance());
    instance_writer writer(seed);
    for (int number = 1; number < files; ++number)
        rp_test::write_file(rp_test::scratch_path("file" + std::to_string(number) + ".def"),
                            writer.file(number));
    sequence with_indexes(seed);
    const std::string indexed = with_indexes.run(true, kept_from);
    sequence without(seed);
    const std::string plain = without.run(false, kept_from);
    EXPECT_EQ(indexed.find("inconsistent"), std::string::npos);
    EXPECT_EQ(indexed, plain);
    // The sequences reach what they are meant to: trees that grow and that the indexes keep,
    // queries that find.
    EXPECT_GT(with_indexes.grown, 20);
    EXPECT_GT(with_indexes.listed, 3);
    EXPECT_GT(with_indexes.wide, 3);
    EXPECT_GT(with_indexes.kept, kept_from == 1 ? 20u : 0u) << "trees the indexes kept";
    EXPECT_EQ(without.kept, with_indexes.kept) << "upkeep runs with lookups off as well";
}

// The parameter is the seed for the files and the operations.
class Differential : public testing::TestWithParam<unsigned> {};

TEST_P(Differential, IndexedAndPlainAgreeOnEverything) {
    indexed_and_plain_agree(GetParam(), 0);
}

TEST_P(Differential, IndexedAndPlainAgreeWithEveryTreeKept) {
    indexed_and_plain_agree(GetParam(), 1);
}

// The range leaves out its end, so the seeds are 1 to 12.
INSTANTIATE_TEST_SUITE_P(Seeds, Differential, testing::Range(1u, 13u));

} // namespace
