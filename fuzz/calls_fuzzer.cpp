// SPDX-License-Identifier: Apache-2.0
// Fuzzes call sequences: the input decodes into calls of the instance, transfer, dump and
// Fortran entry points over a few names and over handles that are live, stale, of another
// instance, forged or made up. The repository is checked after every call; at the end of each
// input the harness deletes the instances it made and the heap must be back where it was.
#include "fuzzed_input.h"
#include "session.h"

#include "core/heap.h"
#include "core/lookup.h"
#include "core/records.h"
#include "core/state.h"
#include "core/test_hooks.h"
#include "reposit_int/reposit_int.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Three templates (one left without a root by a definition error), views of them, and two
// instances read from the file: the harness only reads those two, so that the heap returns
// to its starting point after every input.
constexpr const char* definitions = R"(
Template T
  Object R
    Integer n
    Real scale
    String title
    Intarray ia
    Realarray ra
    Enum e
    Object A
      Integer count
      Realarray weights
      Object D
        String label
        Intarray codes
      EndObject
    EndObject
    Object B
    EndObject
    Object C
      Enum mode
      String note
    EndObject
  EndObject
EndTemplate
Template U
  Object R2
    Integer n
    Object A2
      Real x
    EndObject
  EndObject
EndTemplate
Template Rootless
  Object R
  EndObject
EndTemplate
Access Everything
  Object R
    Integer n
    Real scale
    String title
    Intarray ia
    Realarray ra
    Enum e
    Object A
      Integer count
      Realarray weights
      Object D
        String label
        Intarray codes
      EndObject
    EndObject
    Object B
    EndObject
    Object C
      Enum mode
      String note
    EndObject
  EndObject
EndAccess
Access Reordered
  Object r
    Object c
      String note
      Enum mode
    EndObject
    Object a
      Object d
        Intarray codes
      EndObject
      Integer count
    EndObject
    Realarray ra
    String title
  EndObject
EndAccess
Access OfU
  Object R2
    Integer n
    Object A2
      Real x
    EndObject
  EndObject
EndAccess
Access NoRoot
  Object Nothing
  EndObject
EndAccess
Instance Filed
  Object R
    Real n
    String title
    Object C
      Enum mode
    EndObject
    Object A
      Object D
        Intarray codes
      EndObject
      Object D
      EndObject
    EndObject
    Object B
    EndObject
    Object A
      Integer count
    EndObject
  EndObject
EndInstance
Instance FiledNoRoot
  Object Nowhere
  EndObject
EndInstance
)";

// Long enough to cross every fixed-size buffer; names of a megabyte are left to the hostile
// call tests, since comparing them byte by byte under coverage tracing slows fuzzing tenfold.
const std::string& long_name() {
    static const std::string name(4096, 'N');
    return name;
}

// Null stands for a null name.
const std::array<const char*, 9> instance_names{
    "I0", "i0", "I1", "I2", "", nullptr, "I0 ", long_name().c_str(), "Nope"};
const std::array<const char*, 3> read_only_instances{"Filed", "FILED", "FiledNoRoot"};
const std::array<const char*, 8> template_names{"T",       "t", "U",     "Rootless",
                                                "Missing", "",  nullptr, long_name().c_str()};
const std::array<const char*, 13> kind_names{
    "R", "A", "a", "B", "C", "D", "d", "R2", "X", "", nullptr, "A2", long_name().c_str()};
const std::array<const char*, 9> access_names{"Everything", "everything", "Reordered",
                                              "OfU",        "NoRoot",     "Missing",
                                              "",           nullptr,      long_name().c_str()};

// Capacities and counts: the edge values, and small ones for which the harness has arrays.
const std::array<int, 12> edge_counts{INT_MIN, -2, -1, 0, 0, 1, 2, 3, 4, 7, 16, 40};

// Whether the heap refuses a block above the limit that __asan_default_options below sets:
// true on the sanitizer's heap once those options reached it, false on any other heap.
bool heap_refuses_large_blocks() {
    void* volatile block = std::malloc(std::size_t{512} << 20); // volatile: kept as written
    std::free(block);
    return block == nullptr;
}

// Count entries (lengths of Strings and arrays) are values, not capacities, so they may be
// anything. Where the heap refuses large blocks, the largest asks for more memory than the
// heap gives; on any other heap a buffer that large would really be filled, so there it asks
// for a large block that the heap gives.
const std::array<int, 12>& count_entries() {
    static const int largest = heap_refuses_large_blocks() ? INT_MAX : 1 << 20;
    static const std::array<int, 12> entries{INT_MIN, -1, 0, 0, 1, 1, 2, 3, 5, 17, 1000, largest};
    return entries;
}

constexpr int slot_count = 16;

// Each choice is taken from the input in a statement of its own, never two among the
// arguments of one call: compilers order those differently, and an input must decode alike
// in every build that replays it.
class call_sequence {
  public:
    explicit call_sequence(rp_fuzz::fuzzed_input& input) : input_(input) {}

    void run() {
        for (int calls = 0; calls < 64 && input_.remaining_bytes() > 0; ++calls) {
            const char* what = call();
            rp_fuzz::require_consistent(what);
        }
    }

  private:
    template <class Table> auto pick(const Table& table) {
        return table[input_.integer_in<std::size_t>(0, table.size() - 1)];
    }
    const char* any_instance() {
        return input_.boolean() ? pick(instance_names) : pick(read_only_instances);
    }
    int count() { return edge_counts[input_.integer_in<std::size_t>(0, 11)]; }
    rp_object*& slot() { return slots_[input_.integer_in(0, slot_count - 1)]; }

    // A handle as a caller might hand it over: one the library gave out (perhaps of another
    // instance, perhaps stale after a delete), null, a forged record that carries the tag, an
    // object of a template or of a read-only instance, or any value at all.
    rp_object* handle() {
        switch (input_.integer_in(0, 9)) {
        case 0:
            return nullptr;
        case 1:
            return forged();
        case 2:
            return template_object();
        case 3:
            return filed_object();
        case 4:
            return reinterpret_cast<rp_object*>(input_.integer<std::uintptr_t>());
        default:
            return slot();
        }
    }

    static rp_object* forged() {
        static rp_object fake{};
        fake.tag = rp::object_tag;
        fake.name = rp::find_template("T")->root->name;
        return &fake;
    }
    rp_object* template_object() {
        rp_object* root = rp::find_template("T")->root;
        return input_.boolean() ? root : root->first_child;
    }
    rp_object* filed_object() {
        rp_object* root = rp::find_instance("Filed")->root;
        return input_.boolean() ? root : root->first_child;
    }

    const char* call() {
        switch (input_.integer_in(0, 16)) {
        case 0:
            return call_new();
        case 1:
            return call_find();
        case 2:
            return call_delete();
        case 3:
            return call_allocate();
        case 4:
            return call_query();
        case 5:
            return call_putdata();
        case 6:
            return call_getdata();
        case 7:
            return call_getsize();
        case 8:
            return call_dump();
        default:
            return call_fortran();
        }
    }

    // A CHARACTER variable of a Fortran caller: exactly its hidden length of bytes, no
    // terminator, perhaps blank-padded or holding a 0 byte and more text after the name.
    struct fortran_text {
        std::unique_ptr<char[]> bytes;
        std::uint64_t length;
        const char* get() const { return bytes.get(); }
    };
    fortran_text text(const char* name) {
        std::string value = name ? name : "";
        switch (input_.integer_in(0, 3)) {
        case 0:
            value.append(static_cast<std::size_t>(input_.integer_in(1, 8)), ' ');
            break;
        case 1:
            value.append(1, '\0').append("tail");
            break;
        default:
            break;
        }
        fortran_text t{std::make_unique<char[]>(value.size()), value.size()};
        std::memcpy(t.bytes.get(), value.data(), value.size());
        return t;
    }
    std::int64_t wide_count() { return count(); }
    std::vector<std::int64_t> wide_array(std::int64_t n, bool count_entries_inside) {
        std::vector<std::int64_t> a(n > 0 ? static_cast<std::size_t>(n) : 0);
        for (std::int64_t& v : a)
            v = count_entries_inside ? count_entry() : input_.integer<std::int64_t>();
        return a;
    }

    const char* call_fortran() {
        std::int64_t status = -1;
        switch (input_.integer_in(0, 7)) {
        case 0: {
            const fortran_text instance = text(pick(instance_names));
            const fortran_text templ = text(pick(template_names));
            rp_object*& root = slot();
            RPNEW(instance.get(), templ.get(), &root, &status, instance.length, templ.length);
            rp_fuzz::require(status >= 0 && status <= 2, "RPNEW status");
            return "RPNEW";
        }
        case 1: {
            const fortran_text instance = text(any_instance());
            RPFIND(instance.get(), &slot(), &status, instance.length);
            rp_fuzz::require(status == 0, "RPFIND status");
            return "RPFIND";
        }
        case 2: {
            const fortran_text instance = text(pick(instance_names));
            RPDELE(instance.get(), &status, instance.length);
            rp_fuzz::require(status == 0 || status == 1, "RPDELE status");
            return "RPDELE";
        }
        case 3: {
            const fortran_text instance = text(pick(instance_names));
            const fortran_text kind = text(pick(kind_names));
            rp_object* parent = handle();
            rp_object* made = handle();
            const rp_object* const before = made;
            RPALLO(instance.get(), kind.get(), &parent, &made, &status, instance.length,
                   kind.length);
            rp_fuzz::require(status >= 0 && status <= 5 && (status == 0 || made == before),
                             "RPALLO status or new_object");
            if (status == 0)
                slot() = made;
            return "RPALLO";
        }
        case 4: {
            const fortran_text instance = text(any_instance());
            const fortran_text kind = text(pick(kind_names));
            rp_object* parent = handle();
            std::int64_t capacity = count();
            std::vector<rp_object*> objects(capacity > 0 ? static_cast<std::size_t>(capacity) : 0);
            std::int64_t n_objects = -1;
            RPQERY(instance.get(), kind.get(), &parent, &capacity, objects.data(), &n_objects,
                   &status, instance.length, kind.length);
            rp_fuzz::require(status >= 0 && status <= 6 && n_objects >= 0 &&
                                 n_objects <= std::max<std::int64_t>(capacity, 0),
                             "RPQERY status or n_objects");
            return "RPQERY";
        }
        case 5:
        case 6:
            return fortran_transfer(input_.boolean());
        default: {
            const fortran_text instance = text(any_instance());
            const fortran_text access = text(pick(access_names));
            std::int64_t n[6] = {-1, -1, -1, -1, -1, -1};
            RPGETS(instance.get(), access.get(), &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &status,
                   instance.length, access.length);
            rp_fuzz::require(status >= 0 && status <= 3, "RPGETS status");
            for (const std::int64_t v : n)
                rp_fuzz::require(v >= 0 && v <= INT_MAX, "RPGETS count");
            return "RPGETS";
        }
        }
    }

    // RPPUTD or RPGETD with 64-bit counts and arrays of exactly those sizes; the character
    // count may exceed the variable's hidden length, which the entry points bound.
    const char* fortran_transfer(bool storing) {
        const fortran_text instance = text(storing ? pick(instance_names) : any_instance());
        const fortran_text access = text(pick(access_names));
        std::int64_t n_ints = wide_count(), n_int_counts = wide_count(), n_reals = wide_count(),
                     n_real_counts = wide_count(), n_chars = wide_count(),
                     n_char_counts = wide_count();
        std::vector<std::int64_t> ints = wide_array(n_ints, false);
        std::vector<std::int64_t> int_counts = wide_array(n_int_counts, true);
        std::vector<std::int64_t> real_counts = wide_array(n_real_counts, true);
        std::vector<std::int64_t> char_counts = wide_array(n_char_counts, true);
        std::vector<double> reals(n_reals > 0 ? static_cast<std::size_t>(n_reals) : 0);
        for (double& v : reals)
            v = real();
        fortran_text chars = text(input_.boolean() ? "characters" : "");
        std::int64_t status = -1;
        (storing ? RPPUTD : RPGETD)(instance.get(), access.get(), &n_ints, ints.data(),
                                    &n_int_counts, int_counts.data(), &n_reals, reals.data(),
                                    &n_real_counts, real_counts.data(), &n_chars, chars.bytes.get(),
                                    &n_char_counts, char_counts.data(), &status, instance.length,
                                    access.length, chars.length);
        // Arrays the heap cannot hold (a huge count) give status 9, and nothing is called.
        rp_fuzz::require((status >= 0 && status <= 3) || status == RP_STATUS_NO_MEMORY,
                         storing ? "RPPUTD status" : "RPGETD status");
        return storing ? "RPPUTD" : "RPGETD";
    }

    // A caller array of exactly `n` elements (none for n <= 0), so that any access past its
    // end is caught.
    template <class Element> std::vector<Element> array_of(int n) {
        return std::vector<Element>(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    int count_entry() {
        return input_.boolean() ? input_.integer_in(-1, 40) : pick(count_entries());
    }
    double real() {
        const auto bits = input_.integer<std::uint64_t>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value; // any bit pattern: NaN, infinities, denormals
    }

    // The six counts and arrays of one transfer, filled with values for storing.
    struct transfer_arrays {
        int n_ints, n_int_counts, n_reals, n_real_counts, n_chars, n_char_counts;
        std::vector<int> ints, int_counts, real_counts, char_counts;
        std::vector<double> reals;
        std::vector<char> chars;
    };
    transfer_arrays arrays() {
        transfer_arrays a{count(), count(), count(), count(), count(), count(),
                          {},      {},      {},      {},      {},      {}};
        a.ints = array_of<int>(a.n_ints);
        a.int_counts = array_of<int>(a.n_int_counts);
        a.reals = array_of<double>(a.n_reals);
        a.real_counts = array_of<int>(a.n_real_counts);
        a.chars = array_of<char>(a.n_chars);
        a.char_counts = array_of<int>(a.n_char_counts);
        for (int& v : a.ints)
            v = input_.integer<int>();
        for (double& v : a.reals)
            v = real();
        for (char& v : a.chars)
            v = input_.integer<char>();
        for (auto* counts : {&a.int_counts, &a.real_counts, &a.char_counts})
            for (int& v : *counts)
                v = count_entry();
        return a;
    }

    const char* call_putdata() {
        transfer_arrays a = arrays();
        const char* instance = pick(instance_names);
        const char* access = pick(access_names);
        int status = -1;
        rp_putdata(instance, access, a.n_ints, a.ints.data(), a.n_int_counts, a.int_counts.data(),
                   a.n_reals, a.reals.data(), a.n_real_counts, a.real_counts.data(), a.n_chars,
                   a.chars.data(), a.n_char_counts, a.char_counts.data(), &status);
        // A buffer the heap cannot supply (a huge count entry) gives status 9.
        rp_fuzz::require((status >= 0 && status <= 3) || status == RP_STATUS_NO_MEMORY,
                         "rp_putdata status");
        return "rp_putdata";
    }

    const char* call_getdata() {
        transfer_arrays a = arrays();
        const char* instance = any_instance();
        const char* access = pick(access_names);
        int status = -1;
        rp_getdata(instance, access, a.n_ints, a.ints.data(), a.n_int_counts, a.int_counts.data(),
                   a.n_reals, a.reals.data(), a.n_real_counts, a.real_counts.data(), a.n_chars,
                   a.chars.data(), a.n_char_counts, a.char_counts.data(), &status);
        rp_fuzz::require(status >= 0 && status <= 3, "rp_getdata status");
        if (a.n_ints <= 0 && a.n_reals <= 0 && a.n_chars <= 0)
            return "rp_getdata"; // asked for no values, it writes nothing at all
        for (const auto* counts : {&a.int_counts, &a.real_counts, &a.char_counts})
            for (const int v : *counts)
                rp_fuzz::require(v >= 0, "rp_getdata wrote a negative count entry");
        return "rp_getdata";
    }

    // The sizes it reports are large enough for a retrieval of everything the access selects.
    const char* call_getsize() {
        const char* instance = any_instance();
        const char* access = pick(access_names);
        int n[6] = {-1, -1, -1, -1, -1, -1};
        int status = -1;
        rp_getsize(instance, access, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &status);
        rp_fuzz::require(status >= 0 && status <= 3, "rp_getsize status");
        for (const int v : n)
            rp_fuzz::require(v >= 0 && (status == 0 || v == 0), "rp_getsize count");
        if (status != 0 || !input_.boolean())
            return "rp_getsize";
        std::vector<int> ints(n[0]), int_counts(n[1]), real_counts(n[3]), char_counts(n[5]);
        std::vector<double> reals(n[2]);
        std::vector<char> chars(n[4]);
        rp_getdata(instance, access, n[0], ints.data(), n[1], int_counts.data(), n[2], reals.data(),
                   n[3], real_counts.data(), n[4], chars.data(), n[5], char_counts.data(), &status);
        rp_fuzz::require(status == 0, "rp_getdata after rp_getsize");
        return "rp_getsize, rp_getdata";
    }

    const char* call_new() {
        rp_object*& root = slot();
        const char* instance = pick(instance_names);
        const char* templ = pick(template_names);
        int status = -1;
        rp_new(instance, templ, &root, &status);
        rp_fuzz::require(status >= 0 && status <= 2 && (status == 0) == (root != nullptr),
                         "rp_new status and root disagree");
        return "rp_new";
    }

    const char* call_find() {
        rp_object*& root = slot();
        int status = -1;
        rp_find(any_instance(), &root, &status);
        rp_fuzz::require(status == 0, "rp_find status");
        return "rp_find";
    }

    const char* call_delete() {
        int status = -1;
        rp_delete(pick(instance_names), &status);
        rp_fuzz::require(status == 0 || status == 1, "rp_delete status");
        return "rp_delete";
    }

    const char* call_allocate() {
        rp_object* parent = handle();
        const bool same_variable = input_.boolean();
        rp_object* const before = same_variable ? parent : handle();
        rp_object* new_object = before;
        int status = -1;
        const char* instance = pick(instance_names);
        const char* kind = pick(kind_names);
        rp_object** const result = same_variable ? &parent : &new_object;
        rp_object* const given = parent;
        rp_allocate(instance, kind, &parent, result, &status);
        rp_fuzz::require(status >= 0 && status <= 5, "rp_allocate status");
        rp_fuzz::require(parent == given, "rp_allocate changed the parent variable");
        if (status == 0) {
            rp_fuzz::require(same_variable || (new_object && new_object->tag == rp::object_tag),
                             "rp_allocate gave no object");
            slot() = new_object;
        } else {
            rp_fuzz::require(*result == (same_variable ? given : before),
                             "failed rp_allocate changed new_object");
        }
        return "rp_allocate";
    }

    const char* call_query() {
        rp_object* parent = handle();
        const int capacity = count();
        std::vector<rp_object*> objects(capacity > 0 ? static_cast<std::size_t>(capacity) : 0);
        const char* instance = any_instance();
        const char* kind = pick(kind_names);
        rp_object** const parent_argument = input_.boolean() ? &parent : nullptr;
        int n_objects = -1;
        int status = -1;
        rp_query(instance, kind, parent_argument, capacity, objects.data(), &n_objects, &status);
        rp_fuzz::require(status >= 0 && status <= 6, "rp_query status");
        rp_fuzz::require(n_objects >= 0 && n_objects <= std::max(capacity, 0),
                         "rp_query n_objects out of range");
        for (int i = 0; i < n_objects; ++i)
            slot() = objects[static_cast<std::size_t>(i)];
        return "rp_query";
    }

    const char* call_dump() {
        const bool templates = input_.boolean();
        const bool accesses = input_.boolean();
        const bool instances = input_.boolean();
        int status = -1;
        rp_dump(rp_fuzz::null_device, templates, accesses, instances, &status);
        rp_fuzz::require(status == 0, "rp_dump status");
        return "rp_dump";
    }

    rp_fuzz::fuzzed_input& input_;
    std::array<rp_object*, slot_count> slots_{};
};

// What the repository holds between inputs: the definitions and the read-only instances.
// Only their records count: a lookup about a large instance may note a small template's tree
// and keep that until the template goes, and an index table keeps room for up to eight times
// its entries.
// rp_close at exit still has to give back every block, and the repository check after each
// call compares the indexes with the records.
long long record_blocks() {
    return rp::test_hooks::live_blocks() - rp::test_hooks::index_blocks();
}
long long blocks_at_rest = 0;

bool read_only(const rp_instance* instance) {
    for (const char* name : read_only_instances)
        if (rp::find_instance(name) == instance)
            return true;
    return false;
}

void delete_made_instances() {
    for (;;) {
        const rp_instance* made = rp::state.instances;
        while (made && read_only(made))
            made = made->next;
        if (!made)
            return;
        const std::string name = made->name;
        int status = -1;
        rp_delete(name.c_str(), &status);
        rp_fuzz::require(status == 0, "an instance of the harness could not be deleted");
    }
}

void close_and_check() {
    rp_close();
    rp_fuzz::require(rp::test_hooks::live_blocks() == 0,
                     "rp_close left " + std::to_string(rp::test_hooks::live_blocks()) + " blocks");
}

void start() {
    static bool started = false;
    if (started)
        return;
    started = true;
    rp_fuzz::start_session();
    rp_fuzz::write_definition("calls.def", definitions);
    int status = -1;
    rp_read(rp_fuzz::directory_variable, "calls.def", &status);
    rp_fuzz::require(status == 2, "the harness definitions must report exactly their faults");
    rp_fuzz::require(rp::find_template("Rootless") && !rp::find_template("Rootless")->root &&
                         rp::find_instance("Filed") && rp::find_access("NoRoot"),
                     "the harness definitions were not read as intended");
    rp_fuzz::require_consistent("reading the harness definitions");
    blocks_at_rest = record_blocks();
    std::atexit(close_and_check);
}

} // namespace

// Value buffers larger than this are refused by the heap, as a heap without the memory would
// refuse them; so count entries up to 2^31 - 1 run the library's path for a failed allocation.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    start();
    rp_fuzz::fuzzed_input input(data, size);
    call_sequence(input).run();
    delete_made_instances();
    rp_fuzz::require_consistent("deleting the instances of the input");
    rp_fuzz::require(record_blocks() == blocks_at_rest,
                     "the heap holds " + std::to_string(record_blocks() - blocks_at_rest) +
                         " blocks of records more than before the input");
    return 0;
}
