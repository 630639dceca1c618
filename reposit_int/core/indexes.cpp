// Side indexes over the records: lookups by name and by address in time that does not grow
// with the repository. See indexes.h for what each answers and when it declines.
#include "core/indexes.h"

#include "core/flat_table.h"
#include "core/heap.h"
#include "core/names.h"
#include "core/state.h"
#include "core/walk.h"

#include <algorithm>
#include <new>
#include <type_traits>

namespace rp::index {

namespace {

// Blocks of the indexes' own records, constructed in place and destroyed before release.
template <class Record> Record* make() noexcept {
    void* const block = heap::obtain_for_index(sizeof(Record));
    return block ? new (block) Record() : nullptr;
}

template <class Record> void unmake(Record* record) noexcept {
    if (!record)
        return;
    record->~Record();
    heap::release_uncharged(record, sizeof(Record));
}

// FNV-1a over the folded bytes: names equal without regard to letter case hash alike.
std::uint64_t name_hash(std::string_view name) noexcept {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(fold_letter(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

// Tables of records keyed by a name the record itself holds: `Named` gives the record of an
// entry and the name of a record.
template <class Entry, class Named> struct named_key {
    using entry = Entry;
    static auto key_of(const Entry& e) noexcept { return Named::record(e); }
    static std::uint64_t hash(std::string_view name) noexcept { return name_hash(name); }
    template <class Record> static std::uint64_t hash(const Record* record) noexcept {
        return name_hash(as_name(Named::name(record)));
    }
    static bool equal(const Entry& e, std::string_view name) noexcept {
        return same_name(as_name(Named::name(Named::record(e))), name);
    }
    template <class Record> static bool equal(const Entry& e, const Record* record) noexcept {
        return equal(e, as_name(Named::name(record)));
    }
};

// Tables keyed by an address, held in `Field` of the entry.
template <class Entry, auto Field> struct by_address {
    using entry = Entry;
    static const void* key_of(const Entry& e) noexcept { return e.*Field; }
    static std::uint64_t hash(const void* key) noexcept {
        return reinterpret_cast<std::uintptr_t>(key);
    }
    static bool equal(const Entry& e, const void* key) noexcept { return e.*Field == key; }
};

// --- Definition lists ---

template <class Header> struct header_entry {
    Header* header;
    Header* previous; // the header in front of it, null for the head
};

template <class Header> struct header_named {
    static Header* record(const header_entry<Header>& e) noexcept { return e.header; }
    static const char* name(const Header* h) noexcept { return h->name; }
};

// One definition list: its tail and its entries by name, each with its predecessor. Names
// are unique per list (the creators refuse duplicates); a duplicate turns the list's
// lookups off.
template <class Header> struct header_list {
    Header* tail = nullptr;
    flat_table<named_key<header_entry<Header>, header_named<Header>>> by_name;
    bool unique = true;

    bool note(Header* header) noexcept {
        const header_entry<Header>* const stored = by_name.insert({header, tail});
        if (!stored)
            return false;
        if (stored->header != header)
            unique = false;
        tail = header;
        return true;
    }

    void forget(const Header* header) noexcept {
        header_entry<Header>* const own = by_name.find(header);
        if (!own || own->header != header) { // a duplicate name: its predecessor is not known
            if (tail == header)
                tail = nullptr;
            return;
        }
        Header* const before = own->previous;
        by_name.erase(header);
        if (header->next)
            if (header_entry<Header>* const after = by_name.find(header->next);
                after && after->header == header->next)
                after->previous = before;
        if (tail == header)
            tail = before;
    }
};

// --- Templates by root name ---

struct root_named {
    static rp_template* record(rp_template* const& t) noexcept { return t; }
    static const char* name(const rp_template* t) noexcept { return t->root->name; }
};

bool earlier_in_list(const rp_template* a, const rp_template* b) noexcept {
    for (const rp_template* t = state.templates; t; t = t->next)
        if (t == a || t == b)
            return t == a;
    return false;
}

// A template's root is set after its header is noted, so templates wait in `rootless` until
// a lookup finds them with a root. Two templates with one root name keep the earlier in list
// order.
struct root_index {
    flat_table<named_key<rp_template*, root_named>> by_root;
    flat_list<rp_template*> rootless; // in list order
    bool shared_root_seen = false;
    bool reliable = true; // false once a template whose root name is shared was released

    bool note(rp_template* header) noexcept { return rootless.push_back(header); }

    void forget(const rp_template* header) noexcept {
        rp_template** const kept = std::remove(rootless.begin(), rootless.end(), header);
        rootless.truncate(static_cast<std::size_t>(kept - rootless.begin()));
        if (!header->root)
            return;
        rp_template* const* const named = by_root.find(header);
        if (named && *named == header) {
            by_root.erase(header);
            if (shared_root_seen) // the next template of that root name is not at hand
                reliable = false;
        }
    }

    bool catch_up() noexcept {
        rp_template** kept = rootless.begin();
        bool ok = true;
        for (rp_template* header : rootless) {
            if (!header->root || !ok) {
                *kept++ = header;
                continue;
            }
            rp_template** const stored = by_root.insert(header);
            if (!stored) {
                ok = false;
                *kept++ = header;
                continue;
            }
            if (*stored != header) {
                shared_root_seen = true;
                if (earlier_in_list(header, *stored))
                    *stored = header;
            }
        }
        rootless.truncate(static_cast<std::size_t>(kept - rootless.begin()));
        return ok;
    }
};

// --- The read-file list ---

struct path_named {
    static rp_read_file* record(rp_read_file* const& e) noexcept { return e; }
    static const char* name(const rp_read_file* e) noexcept { return e->path; }
};

// --- Objects ---

// The children of an instance object of one kind: a run of siblings, first to last.
struct kind_run {
    std::int32_t ordinal; // of the kind among its template siblings
    rp_object* first;
    rp_object* last;
};

using run_list = flat_list<kind_run>; // by ordinal

// What the index keeps of an object that has children.
struct parent_entry {
    const rp_object* parent;
    rp_object* root;       // the root of its tree
    rp_object* last_child; // the child without a next sibling
    run_list* runs;        // of an instance object's children, by kind; null before the first
    std::int64_t children;
    bool numbered; // whether its children's ordinals are in the ordinal table
};

struct ordinal_entry {
    const rp_object* kind;
    std::int32_t ordinal; // position among its siblings
};

struct object_named {
    static rp_object* record(rp_object* const& o) noexcept { return o; }
    static const char* name(const rp_object* o) noexcept { return o->name; }
};

using object_names = flat_table<named_key<rp_object*, object_named>>;

struct bound_entry {
    const char* string;             // a template object's name string
    flat_list<rp_object*>* objects; // the tree's objects that carry it
};

struct tree_info {
    std::int64_t objects = 0;
    std::int64_t bound = 0;  // objects that carry their template object's string
    bool kind_placed = true; // every child was placed where its kind's position puts it
    bool names_unique = true;
    object_names* names = nullptr; // built by the first lookup by name
    flat_table<by_address<bound_entry, &bound_entry::string>> by_string;

    ~tree_info() {
        drop_names();
        by_string.for_each([](const bound_entry& e) { unmake(e.objects); });
    }

    void drop_names() noexcept {
        unmake(names);
        names = nullptr;
    }
};

struct tree_entry {
    rp_object* root;
    tree_info* info;
};

struct object_key {
    const rp_object* object;
};

} // namespace

struct indexes {
    bool short_of_memory = false; // an allocation failed: the indexes go once the call ends
    header_list<rp_template> templates;
    header_list<rp_access> accesses;
    header_list<rp_instance> instances;
    root_index roots;
    flat_table<named_key<rp_read_file*, path_named>> paths;
    rp_read_file* last_path = nullptr;
    flat_table<by_address<object_key, &object_key::object>> objects;
    flat_table<by_address<parent_entry, &parent_entry::parent>> parents;
    flat_table<by_address<ordinal_entry, &ordinal_entry::kind>> ordinals;
    flat_table<by_address<tree_entry, &tree_entry::root>> trees;
    // False once a numbered template object gained a child other than at its end: the kind
    // runs of instance objects are keyed by ordinals that may then be out of date.
    bool ordinals_stable = true;

    ~indexes() {
        parents.for_each([](const parent_entry& e) { unmake(e.runs); });
        trees.for_each([](const tree_entry& e) { unmake(e.info); });
    }

    // Notes a failed allocation; the caller returns as if nothing happened.
    bool short_of(bool ok) noexcept {
        if (!ok)
            short_of_memory = true;
        return ok;
    }
};

namespace {

// --- Who holds the indexes ---

void count_decline(decline_reason reason) noexcept {
    ++state.declines[static_cast<std::size_t>(reason)];
}

// The indexes for upkeep, made on first use; null once they ran out of memory (until
// rp_close) or when they cannot be made.
indexes* for_upkeep() noexcept {
    if (!state.indexes && !state.indexes_lost) {
        state.indexes = make<indexes>();
        state.indexes_lost = !state.indexes;
    }
    return state.indexes;
}

// The indexes for a lookup; null when lookups are off or the indexes are gone, which counts
// as a decline when they ran out of memory.
indexes* for_lookup() noexcept {
    if (state.indexes_enabled_off)
        return nullptr;
    if (state.indexes_lost)
        count_decline(decline_reason::no_memory);
    return state.indexes;
}

// Ends a call that used the indexes: indexes short of memory go, and from then on every
// lookup declines and the operations walk.
void settle() noexcept {
    if (state.indexes && state.indexes->short_of_memory) {
        drop();
        state.indexes_lost = true;
    }
}

template <class Header, class Indexes> auto& list_of(Indexes& x) noexcept {
    if constexpr (std::is_same_v<Header, rp_template>)
        return x.templates;
    else if constexpr (std::is_same_v<Header, rp_access>)
        return x.accesses;
    else
        return x.instances;
}

// The root of a known object's tree, or null when the index does not know it.
rp_object* root_of(const indexes& x, const rp_object* object) noexcept {
    if (!x.objects.find(object))
        return nullptr;
    if (!object->parent) {
        const tree_entry* const tree = x.trees.find(object);
        return tree ? tree->root : nullptr;
    }
    const parent_entry* const up = x.parents.find(object->parent);
    return up ? up->root : nullptr;
}

tree_info* tree_of(const indexes& x, const rp_object* object) noexcept {
    const rp_object* const root = root_of(x, object);
    const tree_entry* const tree = root ? x.trees.find(root) : nullptr;
    return tree ? tree->info : nullptr;
}

void add_name(indexes& x, tree_info& tree, rp_object* object) noexcept {
    rp_object* const* const stored = tree.names->insert(object);
    if (!x.short_of(stored != nullptr)) {
        tree.drop_names();
    } else if (*stored != object) {
        tree.names_unique = false;
        tree.drop_names();
    }
}

// The names of `root`'s tree, built on first use; null when two of its objects share a name.
const object_names* names_of(indexes& x, tree_info& tree, rp_object* root) noexcept {
    if (!tree.names_unique)
        return nullptr;
    if (!tree.names) {
        tree.names = make<object_names>();
        if (!x.short_of(tree.names != nullptr))
            return nullptr;
        for (rp_object* o = root; o && tree.names; o = next_preorder(o))
            add_name(x, tree, o);
    }
    return tree.names;
}

// Whether the tree of template object `any_object` has unique names; counts the decline of
// a lookup that needs them when it has not.
bool unique_names(indexes& x, const rp_object* any_object) noexcept {
    tree_info* const tree = tree_of(x, any_object);
    rp_object* const root = root_of(x, any_object);
    if (!tree || !root)
        return false;
    if (names_of(x, *tree, root))
        return true;
    if (!tree->names_unique)
        count_decline(decline_reason::repeated_name);
    return false;
}

// The position of template object `kind` among its siblings, numbering them on first use;
// -1 when it has no parent or the index does not know it.
std::int32_t ordinal(indexes& x, const rp_object* kind) noexcept {
    if (!kind->parent)
        return -1;
    parent_entry* const parent = x.parents.find(kind->parent);
    if (!parent)
        return -1;
    if (!parent->numbered) {
        std::int32_t next = 0;
        for (const rp_object* c = kind->parent->first_child; c; c = c->next_sibling)
            if (!x.short_of(x.ordinals.insert({c, next++}) != nullptr))
                return -1;
        parent->numbered = true;
    }
    const ordinal_entry* const found = x.ordinals.find(kind);
    return found ? found->ordinal : -1;
}

// Asks `query` about the kind runs of instance object `parent` with `kind`'s ordinal, when the
// runs describe its children: its tree was grown by kind placement only, and `kind`'s
// template has unique names. A parent without children needs no runs: the answer is null.
template <class Query>
std::optional<rp_object*> with_runs(const rp_object* parent, const rp_object* kind,
                                    Query&& query) noexcept {
    indexes* const x = for_lookup();
    if (!x)
        return std::nullopt;
    const tree_info* const tree = tree_of(*x, parent);
    if (!tree)
        return std::nullopt;
    if (!x->ordinals_stable || !tree->kind_placed) {
        count_decline(x->ordinals_stable ? decline_reason::unplaced_child
                                         : decline_reason::moved_ordinals);
        return std::nullopt;
    }
    std::optional<rp_object*> answer;
    if (unique_names(*x, kind)) {
        const std::int32_t kind_ordinal = ordinal(*x, kind);
        const parent_entry* const info = x->parents.find(parent);
        if (kind_ordinal < 0)
            answer = std::nullopt;
        else if (!parent->first_child)
            answer = nullptr;
        else if (info && info->runs && info->runs->size() > 0)
            answer = query(*info->runs, kind_ordinal);
    }
    settle();
    return state.indexes ? answer : std::nullopt;
}

bool note_kind_child(indexes& x, const rp_object* parent, tree_info& tree, rp_object* child,
                     const rp_object* kind) noexcept {
    const std::int32_t kind_ordinal = ordinal(x, kind);
    if (kind_ordinal < 0) {
        tree.kind_placed = false;
        return true;
    }
    parent_entry* const up = x.parents.find(parent);
    if (!up->runs && !x.short_of((up->runs = make<run_list>()) != nullptr))
        return false;
    run_list& runs = *up->runs;
    kind_run* const at = std::lower_bound(
        runs.begin(), runs.end(), kind_ordinal,
        [](const kind_run& run, std::int32_t ordinal) { return run.ordinal < ordinal; });
    if (at != runs.end() && at->ordinal == kind_ordinal) {
        at->last = child; // kind placement puts a child at the end of its kind's run
        return true;
    }
    return x.short_of(
        runs.insert(static_cast<std::size_t>(at - runs.begin()), {kind_ordinal, child, child}));
}

// Records `object` as a child of its parent; false when the index does not know the parent.
bool note_child(indexes& x, rp_object* object, const rp_object* before) noexcept {
    const rp_object* const parent = object->parent;
    rp_object* const root = root_of(x, parent);
    if (!root)
        return false;
    parent_entry* up = x.parents.find(parent);
    if (!up) {
        up = x.parents.insert({parent, root, nullptr, nullptr, 0, false});
        if (!x.short_of(up != nullptr))
            return false;
    }
    ++up->children;
    if (!object->next_sibling)
        up->last_child = object;
    if (up->numbered) {
        if (object->next_sibling) {
            up->numbered = false;
            x.ordinals_stable = false;
        } else {
            const ordinal_entry* const previous = before ? x.ordinals.find(before) : nullptr;
            const std::int32_t next = previous ? previous->ordinal + 1 : 0;
            if (!x.short_of(x.ordinals.insert({object, next}) != nullptr))
                return false;
        }
    }
    return x.short_of(x.objects.insert({object}) != nullptr);
}

void note_root(indexes& x, rp_object* root) noexcept {
    tree_info* const info = make<tree_info>();
    if (!x.short_of(info != nullptr))
        return;
    info->objects = 1;
    if (!x.short_of(x.trees.insert({root, info}) != nullptr)) {
        unmake(info);
        return;
    }
    x.short_of(x.objects.insert({root}) != nullptr);
}

} // namespace

template <class Header> void note_header(Header* header) noexcept {
    indexes* const x = for_upkeep();
    if (!x)
        return;
    x->short_of(list_of<Header>(*x).note(header));
    if constexpr (std::is_same_v<Header, rp_template>)
        x->short_of(x->roots.note(header));
    settle();
}

template <class Header> void forget_header(Header* header) noexcept {
    indexes* const x = state.indexes;
    if (!x)
        return;
    list_of<Header>(*x).forget(header);
    if constexpr (std::is_same_v<Header, rp_template>)
        x->roots.forget(header);
}

template <class Header> Header* last_header() noexcept {
    return state.indexes ? list_of<Header>(*state.indexes).tail : nullptr;
}

template <class Header> std::optional<Header*> find_header(std::string_view name) noexcept {
    const indexes* const x = for_lookup();
    if (!x)
        return std::nullopt;
    const header_list<Header>& list = list_of<Header>(*x);
    if (!list.unique) {
        count_decline(decline_reason::repeated_header);
        return std::nullopt;
    }
    const auto* const found = list.by_name.find(name);
    return found ? found->header : nullptr;
}

// The three lists of definitions.
template void note_header(rp_template*) noexcept;
template void forget_header(rp_template*) noexcept;
template rp_template* last_header() noexcept;
template std::optional<rp_template*> find_header(std::string_view) noexcept;
template void note_header(rp_access*) noexcept;
template void forget_header(rp_access*) noexcept;
template rp_access* last_header() noexcept;
template std::optional<rp_access*> find_header(std::string_view) noexcept;
template void note_header(rp_instance*) noexcept;
template void forget_header(rp_instance*) noexcept;
template rp_instance* last_header() noexcept;
template std::optional<rp_instance*> find_header(std::string_view) noexcept;

std::optional<rp_instance*> previous(const rp_instance* header) noexcept {
    const indexes* const x = for_lookup();
    if (!x)
        return std::nullopt;
    if (!x->instances.unique) {
        count_decline(decline_reason::repeated_header);
        return std::nullopt;
    }
    const auto* const own = x->instances.by_name.find(header);
    if (!own || own->header != header)
        return std::nullopt;
    return own->previous;
}

std::optional<rp_template*> find_template_by_root(std::string_view root_name) noexcept {
    indexes* const x = for_lookup();
    if (!x)
        return std::nullopt;
    if (!x->roots.reliable) {
        count_decline(decline_reason::shared_root_lost);
        return std::nullopt;
    }
    const bool caught_up = x->short_of(x->roots.catch_up());
    rp_template* const* const named = x->roots.by_root.find(root_name);
    rp_template* const found = named ? *named : nullptr;
    settle();
    if (!caught_up)
        return std::nullopt;
    return found;
}

std::optional<bool> path_handled(std::string_view path) noexcept {
    const indexes* const x = for_lookup();
    if (!x)
        return std::nullopt;
    return x->paths.find(path) != nullptr;
}

void note_path(rp_read_file* entry) noexcept {
    indexes* const x = for_upkeep();
    if (!x)
        return;
    if (x->short_of(x->paths.insert(entry) != nullptr))
        x->last_path = entry;
    settle();
}

rp_read_file* last_path() noexcept {
    return state.indexes ? state.indexes->last_path : nullptr;
}

void note_object(rp_object* object, const rp_object* before, const rp_object* kind) noexcept {
    indexes* const x = for_upkeep();
    if (!x)
        return;
    if (!object->parent) {
        note_root(*x, object);
    } else if (note_child(*x, object, before)) {
        if (tree_info* const tree = tree_of(*x, object)) {
            ++tree->objects;
            if (tree->names)
                add_name(*x, *tree, object);
            if (!kind)
                tree->kind_placed = false;
            else
                note_kind_child(*x, object->parent, *tree, object, kind);
        }
    }
    settle();
}

void note_bound(rp_object* object) noexcept {
    indexes* const x = state.indexes;
    tree_info* const tree = x ? tree_of(*x, object) : nullptr;
    if (!tree)
        return;
    bound_entry* entry = tree->by_string.find(object->name);
    if (!entry) {
        entry = tree->by_string.insert({object->name, nullptr});
        if (!x->short_of(entry != nullptr)) {
            settle();
            return;
        }
    }
    if (!entry->objects)
        entry->objects = make<flat_list<rp_object*>>();
    if (x->short_of(entry->objects != nullptr) && x->short_of(entry->objects->push_back(object)))
        ++tree->bound;
    settle();
}

void forget_object(const rp_object* object) noexcept {
    indexes* const x = state.indexes;
    if (!x || !x->objects.find(object))
        return;
    if (const parent_entry* const own = x->parents.find(object)) {
        unmake(own->runs);
        x->parents.erase(object);
    }
    x->ordinals.erase(object);
    if (!object->parent)
        if (const tree_entry* const tree = x->trees.find(object)) {
            unmake(tree->info);
            x->trees.erase(object);
        }
    x->objects.erase(object);
}

std::optional<bool> holds(const rp_object* root, const rp_object* handle) noexcept {
    const indexes* const x = for_lookup();
    const rp_object* const handle_root = x ? root_of(*x, handle) : nullptr;
    if (!handle_root) // not an object the index knows: the walk decides
        return std::nullopt;
    return handle_root == root;
}

std::optional<rp_object*> child_at_or_after(const rp_object* parent,
                                            std::int32_t position) noexcept {
    const indexes* const x = for_lookup();
    const parent_entry* const info = x ? x->parents.find(parent) : nullptr;
    if (!info || position < info->children || !info->last_child)
        return std::nullopt;
    rp_object* const last = info->last_child;
    if (last->parent != parent || last->next_sibling)
        return std::nullopt;
    return last;
}

std::optional<rp_object*> find_object_from(const rp_object* cursor,
                                           std::string_view name) noexcept {
    indexes* const x = for_lookup();
    if (!x)
        return std::nullopt;
    if (!cursor)
        return nullptr;
    tree_info* const tree = tree_of(*x, cursor);
    rp_object* const root = tree ? root_of(*x, cursor) : nullptr;
    const object_names* const names = root ? names_of(*x, *tree, root) : nullptr;
    rp_object* const* const named = names ? names->find(name) : nullptr;
    rp_object* const found = named ? *named : nullptr;
    settle();
    if (!names || !state.indexes)
        return std::nullopt;
    if (!found)
        return nullptr; // none in the whole tree, so none from the cursor on
    // The one object of that name follows the cursor in preorder if the cursor is the root,
    // the object itself or its parent; anywhere else the walk decides.
    if (!cursor->parent || found == cursor || found->parent == cursor)
        return found;
    return std::nullopt;
}

std::optional<rp_object*> kind_insertion_point(const rp_object* parent,
                                               const rp_object* template_parent,
                                               const rp_object* kind) noexcept {
    if (!kind || kind->parent != template_parent)
        return std::nullopt;
    return with_runs(parent, kind, [](const run_list& runs, std::int32_t kind_ordinal) {
        // Behind the run of the kind, or behind the run of the nearest kind before it.
        const kind_run* const run = std::lower_bound(
            runs.begin(), runs.end(), kind_ordinal,
            [](const kind_run& r, std::int32_t ordinal) { return r.ordinal < ordinal; });
        if (run != runs.end() && run->ordinal == kind_ordinal)
            return run->last;
        return run == runs.begin() ? nullptr : (run - 1)->last;
    });
}

std::optional<rp_object*> first_of_kind(const rp_object* parent, const rp_object* kind) noexcept {
    return with_runs(parent, kind, [](const run_list& runs, std::int32_t kind_ordinal) {
        const kind_run* const run = std::lower_bound(
            runs.begin(), runs.end(), kind_ordinal,
            [](const kind_run& r, std::int32_t ordinal) { return r.ordinal < ordinal; });
        return run != runs.end() && run->ordinal == kind_ordinal ? run->first : nullptr;
    });
}

std::optional<std::span<rp_object* const>>
bound_objects(const rp_object* root, const rp_object* template_root, const char* name) noexcept {
    if (!fully_bound(root) || !template_root)
        return std::nullopt;
    indexes* const x = for_lookup();
    const bool unique = unique_names(*x, template_root);
    settle();
    if (!unique || !state.indexes)
        return std::nullopt;
    const tree_info* const tree = tree_of(*x, root);
    const bound_entry* const found = tree->by_string.find(name);
    if (!found || !found->objects)
        return std::span<rp_object* const>();
    return std::span<rp_object* const>(found->objects->begin(), found->objects->size());
}

bool fully_bound(const rp_object* root) noexcept {
    const indexes* const x = for_lookup();
    if (!x || !root)
        return false;
    const tree_info* const tree = tree_of(*x, root);
    return tree && tree->bound == tree->objects;
}

void drop() noexcept {
    unmake(state.indexes);
    state.indexes = nullptr;
}

namespace {

// Compares the indexes with the records they describe and lists every difference.
class index_checker {
  public:
    index_checker(const indexes& x, std::vector<std::string>& problems) noexcept
        : x_(x), problems_(problems) {}

    template <class Header> void check_list(const Header* head, const char* kind) {
        const header_list<Header>& list = list_of<Header>(x_);
        const Header* previous = nullptr;
        std::size_t entries = 0;
        for (const Header* h = head; h; previous = h, h = h->next, ++entries) {
            const auto* const own = list.by_name.find(h);
            if (!list.unique)
                continue;
            if (!own || own->header != h)
                fail(std::string(kind) + " " + h->name + " not indexed by name");
            else if (own->previous != previous)
                fail(std::string(kind) + " " + h->name + " indexed with another predecessor");
        }
        if (list.tail && list.tail != previous)
            fail(std::string("the ") + kind + " list's indexed tail is not its last entry");
        if (list.unique && list.by_name.size() != entries)
            fail(std::string("the ") + kind + " index holds " +
                 std::to_string(list.by_name.size()) + " entries for " + std::to_string(entries) +
                 " " + kind + "s");
    }

    void check_paths(const rp_read_file* head) {
        const rp_read_file* last = nullptr;
        std::size_t entries = 0;
        for (const rp_read_file* e = head; e; last = e, e = e->next, ++entries)
            if (x_.paths.find(e) == nullptr)
                fail(std::string("read file ") + e->path + " not indexed");
        if (x_.paths.size() != entries)
            fail("the read-file index holds another number of paths than the list");
        if (x_.last_path && x_.last_path != last)
            fail("the read-file list's indexed tail is not its last entry");
    }

    void check_tree(const char* definition, rp_object* root) {
        if (!root)
            return;
        ++trees_;
        const tree_entry* const tree = x_.trees.find(root);
        if (!tree) {
            fail(std::string(definition) + ": tree not indexed");
            return;
        }
        std::int64_t objects = 0;
        for (const rp_object* o = root; o; o = next_preorder(o)) {
            ++objects;
            if (!x_.objects.find(o))
                fail(std::string(definition) + ": object " + o->name + " not indexed");
            if (o->first_child)
                check_parent(definition, root, o);
        }
        objects_ += objects;
        if (tree->info->objects != objects)
            fail(std::string(definition) + ": the index counts " +
                 std::to_string(tree->info->objects) + " objects for " + std::to_string(objects));
        check_bound(definition, root, *tree->info);
    }

    void check_totals() {
        if (x_.objects.size() != static_cast<std::size_t>(objects_))
            fail("the object index holds " + std::to_string(x_.objects.size()) + " objects for " +
                 std::to_string(objects_));
        if (x_.trees.size() != trees_)
            fail("the tree index holds another number of trees than the definitions");
        if (x_.parents.size() != parents_)
            fail("the parent index holds another number of parents than the trees");
    }

  private:
    void fail(std::string what) { problems_.push_back("index: " + std::move(what)); }

    void check_parent(const char* definition, const rp_object* root, const rp_object* parent) {
        ++parents_;
        const parent_entry* const entry = x_.parents.find(parent);
        if (!entry) {
            fail(std::string(definition) + ": children of " + parent->name + " not indexed");
            return;
        }
        std::int64_t children = 0;
        const rp_object* last = nullptr;
        for (const rp_object* c = parent->first_child; c; c = c->next_sibling, ++children)
            last = c;
        if (entry->children != children || entry->last_child != last || entry->root != root)
            fail(std::string(definition) + ": children of " + parent->name +
                 " indexed out of step");
        if (entry->runs)
            for (const kind_run& run : *entry->runs)
                if (run.first->parent != parent || run.last->parent != parent ||
                    !same_name(run.first->name, run.last->name))
                    fail(std::string(definition) + ": a kind run under " + parent->name +
                         " out of step");
    }

    void check_bound(const char* definition, const rp_object* root, const tree_info& tree) {
        std::int64_t listed = 0;
        tree.by_string.for_each([&](const bound_entry& e) {
            for (const rp_object* o : *e.objects) {
                ++listed;
                if (o->name != e.string || root_of(x_, o) != root)
                    fail(std::string(definition) + ": bound object " + e.string +
                         " listed out of step");
            }
        });
        if (listed != tree.bound)
            fail(std::string(definition) + ": the index counts another number of bound objects");
    }

    const indexes& x_;
    std::vector<std::string>& problems_;
    std::int64_t objects_ = 0;
    std::size_t trees_ = 0;
    std::size_t parents_ = 0;
};

template <class Header> void check_trees(index_checker& check, Header* head) {
    for (Header* h = head; h; h = h->next)
        check.check_tree(h->name, h->root);
}

} // namespace

void compare_with_records(std::vector<std::string>& problems) {
    if (!state.indexes)
        return;
    index_checker check(*state.indexes, problems);
    check.check_list(state.templates, "template");
    check.check_list(state.accesses, "access");
    check.check_list(state.instances, "instance");
    check.check_paths(state.read_files);
    check_trees(check, state.templates);
    check_trees(check, state.accesses);
    check_trees(check, state.instances);
    check.check_totals();
}

std::size_t heap_bytes() noexcept {
    const indexes* const x = state.indexes;
    if (!x)
        return 0;
    std::size_t bytes = sizeof(indexes) + x->templates.by_name.bytes() +
                        x->accesses.by_name.bytes() + x->instances.by_name.bytes() +
                        x->roots.by_root.bytes() + x->roots.rootless.bytes() + x->paths.bytes() +
                        x->objects.bytes() + x->parents.bytes() + x->ordinals.bytes() +
                        x->trees.bytes();
    x->parents.for_each([&](const parent_entry& e) {
        if (e.runs)
            bytes += sizeof(run_list) + e.runs->bytes();
    });
    x->trees.for_each([&](const tree_entry& e) {
        bytes += sizeof(tree_info) + e.info->by_string.bytes();
        if (e.info->names)
            bytes += sizeof(object_names) + e.info->names->bytes();
        e.info->by_string.for_each([&](const bound_entry& b) {
            if (b.objects)
                bytes += sizeof(flat_list<rp_object*>) + b.objects->bytes();
        });
    });
    return bytes;
}

} // namespace rp::index
