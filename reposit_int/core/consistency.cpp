// SPDX-License-Identifier: Apache-2.0
// A check of the whole repository against its own invariants, for tests and fuzzers.
#include "core/consistency.h"

#include "core/attribute_types.h"
#include "core/lists.h"
#include "core/lookup.h"
#include "core/memory.h"
#include "core/names.h"
#include "core/release.h"
#include "core/state.h"
#include "core/walk.h"
#include "index/indexes.h"

#include <cstdint>
#include <unordered_map>

namespace rp {

namespace {

// Recomputes what each definition should have been charged and compares the sum with its memory
// counter. One walk over a definition's object tree both adds up the charges and checks parent
// links, tags, shared name strings and attribute buffers. Separate passes over the header lists
// then check for duplicate names, the start of the binding pass and the current counter. A finding
// becomes a line in `problems` and the checks go on, so one run can report several faults. The
// names cached per template hold only while the records stay unchanged, so a checker serves for a
// single run.
class checker {
  public:
    std::vector<std::string> problems;

    void check(const rp_template* t) {
        // A template has no template of its own, so the walk gets null and charges every name in
        // the tree to this counter.
        std::int64_t charges = memory::template_header + memory::name_cost(t->name);
        charges += check_tree(t->name, t->root, nullptr, true);
        expect_counter(t->name, t->counter, charges);
    }

    template <class Header> void check(const Header* h) {
        // While `templ` is null the tree is charged for all its names; once it is set, object
        // names count as the template's.
        std::int64_t charges = memory::definition_header + memory::name_cost(h->name);
        charges += check_tree(h->name, h->root, h->templ, false);
        expect_counter(h->name, h->counter, charges);
    }

    // No two entries of one list share a name, letter case aside.
    template <class Header> void check_unique_names(const Header* head, const char* kind) {
        // Each header is searched for only among those after it, so a pair is reported once: three
        // headers of one name give two problems, from the first and the second.
        for (const Header* h = head; h; h = h->next)
            if (find_by_name(h->next, as_name(h->name)))
                fail(h->name, std::string("a later ") + kind + " of the same name");
    }

    // The binding pass starts at a header of its list: one released would leave it dangling.
    template <class Header> void check_binding_queue(const Header* head, const Header* queue) {
        if (!queue)
            return;
        // Only addresses are compared, so a `queue` that points to a released header is not
        // dereferenced.
        for (const Header* h = head; h; h = h->next)
            if (h == queue)
                return;
        problems.push_back("the binding pass starts at a header outside its list");
    }

    // The counter that charges go to belongs to a definition of the repository, if any.
    void check_current_counter() {
        const std::int32_t* const current = memory::current();
        if (!current || holds_counter(state.templates, current) ||
            holds_counter(state.accesses, current) || holds_counter(state.instances, current))
            return;
        problems.push_back("the current memory counter belongs to no definition");
    }

  private:
    // The first object of each name in a template's preorder, folded to upper case: what the
    // lookup from the template's root finds, built once per template rather than walked
    // for every object checked.
    using first_by_name = std::unordered_map<std::string, const rp_object*>;
    std::unordered_map<const rp_template*, first_by_name> template_names_;

    static std::string folded(const char* name) {
        std::string text(name ? name : "");
        for (char& c : text)
            c = fold_letter(c);
        return text;
    }

    const rp_object* counterpart_of(const rp_template* templ, const rp_object* object) {
        auto [entry, fresh] = template_names_.try_emplace(templ);
        // Filled on the first request for this template. `emplace` leaves an existing key alone,
        // so if "Pump" precedes "PUMP" in preorder, "Pump" stays the counterpart for both
        // spellings.
        if (fresh)
            for (const rp_object* o = templ->root; o; o = next_preorder(o))
                entry->second.emplace(folded(o->name), o);
        const auto found = entry->second.find(folded(object->name));
        return found == entry->second.end() ? nullptr : found->second;
    }

    template <class Header>
    static bool holds_counter(const Header* head, const std::int32_t* counter) {
        // Compares addresses, not amounts: two definitions may well hold equal charges.
        for (const Header* h = head; h; h = h->next)
            if (h->counter == counter)
                return true;
        return false;
    }

    void fail(const char* definition, const std::string& what) {
        problems.push_back(std::string(definition) + ": " + what);
    }

    void expect_counter(const char* definition, const std::int32_t* counter, std::int64_t charges) {
        // The sum is kept in 64 bits but the counter has 32, so the sum is reduced modulo 2^32
        // first: 4294967301 is expected as 5, and 2147483648 as -2147483648.
        const auto expected = static_cast<std::int32_t>(static_cast<std::uint32_t>(charges));
        if (!counter)
            fail(definition, "no memory counter");
        else if (*counter != expected)
            fail(definition, "memory counter " + std::to_string(*counter) + ", records charge " +
                                 std::to_string(expected));
    }

    // The charges of a tree's objects and attributes; checks links, tags and sharing.
    std::int64_t check_tree(const char* definition, const rp_object* root, const rp_template* templ,
                            bool owns_names) {
        std::int64_t charges = 0;
        if (root && (root->parent || root->next_sibling))
            fail(definition, "root object with a parent or sibling");
        for (const rp_object* o = root; o; o = next_preorder(o)) {
            if (o->tag != object_tag)
                fail(definition, "object without the tag");
            // Looks one level down only; the outer walk brings every object here in turn, so
            // deeper links get their check then.
            for (const rp_object* c = o->first_child; c; c = c->next_sibling)
                if (c->parent != o)
                    fail(definition, std::string("child ") + c->name + " of " + o->name +
                                         " names another parent");
            const rp_object* counterpart = templ ? counterpart_of(templ, o) : nullptr;
            // Being bound means holding the very same string, so the pointers are compared: an
            // equal spelling in a separate copy is still reported.
            if (templ && (!counterpart || counterpart->name != o->name))
                fail(definition, std::string("object ") + o->name + " not bound");
            charges += memory::object_record;
            // With a template given, an object's name is left out of the sum even if the object
            // was just reported as not bound.
            if (owns_names || !templ)
                charges += memory::name_cost(o->name);
            charges += check_attributes(definition, o, counterpart, owns_names || !templ);
        }
        return charges;
    }

    std::int64_t check_attributes(const char* definition, const rp_object* o,
                                  const rp_object* counterpart, bool owns_names) {
        std::int64_t charges = 0;
        for (const rp_attribute* a = o->attributes; a; a = a->next) {
            charges += memory::attribute_record;
            // Attribute names are judged one by one, unlike object names: without a counterpart
            // object, a matching attribute or the same string, the name is charged here.
            const rp_attribute* shared =
                counterpart ? find_attribute(counterpart, a->name) : nullptr;
            if (owns_names || !shared || shared->name != a->name)
                charges += memory::name_cost(a->name);
            const attribute_type* const type = type_of(a->type);
            if (!type)
                fail(definition, std::string("attribute ") + a->name + " of unknown type");
            // The range is tested before the cast because converting a double that does not fit an
            // integer is undefined; NaN fails both comparisons. A value of 2.9 counts as 2, and
            // 0.5 means no buffer.
            const bool holds_buffer =
                type && type->owns_buffer() && a->value >= 1 && a->value <= 2147483647.0;
            const long long bytes =
                holds_buffer ? type->buffer_bytes(static_cast<long long>(a->value)) : 0;
            if (a->data)
                charges += bytes;
            // Reports both mismatches, data without a usable count and a count without data. An
            // attribute of unknown type has zero bytes here, so any data it holds is reported as
            // well.
            if ((a->data != nullptr) != (bytes > 0))
                fail(definition,
                     std::string("attribute ") + a->name + " whose data does not match its count");
        }
        return charges;
    }
};

} // namespace

std::vector<std::string> consistency_problems() {
    checker c;
    for (const rp_template* t = state.templates; t; t = t->next)
        c.check(t);
    for (const rp_access* a = state.accesses; a; a = a->next)
        c.check(a);
    for (const rp_instance* i = state.instances; i; i = i->next)
        c.check(i);
    c.check_unique_names(state.templates, "template");
    c.check_unique_names(state.accesses, "access");
    c.check_unique_names(state.instances, "instance");
    // Templates have no such check, since only new accesses and instances are handed to the
    // binding pass.
    c.check_binding_queue(state.accesses, state.unbound.accesses);
    c.check_binding_queue(state.instances, state.unbound.instances);
    c.check_current_counter();
    index::compare_with_records(c.problems);
    return c.problems;
}

} // namespace rp
