// SPDX-License-Identifier: Apache-2.0
// Side indexes over the records: lookups by name and by address in time that does not grow
// with the repository. See indexes.h for what each answers and when it declines.
#include "core/indexes.h"

#include "core/index_tables.h"
#include "core/walk.h"

namespace rp::index {

namespace {

void add_name(indexes& x, tree_info& tree, rp_object* object) noexcept {
    const hashed_record<rp_object>* const stored = tree.names->insert(with_hash(object));
    if (!x.short_of(stored != nullptr)) {
        tree.drop_names();
    } else if (stored->record != object) {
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

// The first run of `runs` whose kind ordinal is `kind_ordinal` or more. Ordinals are distinct
// and sorted, so with every kind before it present the run stands at its own ordinal, and
// children appended in template order go behind the last run: both without a search.
template <class Runs> auto* run_from(Runs& runs, std::int32_t kind_ordinal) noexcept {
    const auto at = static_cast<std::size_t>(kind_ordinal);
    if (runs.size() == 0 || (runs.end() - 1)->ordinal < kind_ordinal)
        return runs.end();
    if (at < runs.size() && runs.begin()[at].ordinal == kind_ordinal)
        return runs.begin() + at;
    return std::lower_bound(
        runs.begin(), runs.end(), kind_ordinal,
        [](const kind_run& run, std::int32_t ordinal) { return run.ordinal < ordinal; });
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
    kind_run* const at = run_from(runs, kind_ordinal);
    if (at != runs.end() && at->ordinal == kind_ordinal) {
        at->last = child; // kind placement puts a child at the end of its kind's run
        return true;
    }
    return x.short_of(
        runs.insert(static_cast<std::size_t>(at - runs.begin()), {kind_ordinal, child, child}));
}

// Records `object` as a child of its parent; the root of their tree, or null when the index
// does not know the parent.
rp_object* note_child(indexes& x, rp_object* object, const rp_object* before) noexcept {
    const rp_object* const parent = object->parent;
    rp_object* const root = root_of(x, parent);
    if (!root)
        return nullptr;
    parent_entry* up = x.parents.find(parent);
    if (!up) {
        up = x.parents.insert({parent, root, nullptr, nullptr, 0, false});
        if (!x.short_of(up != nullptr))
            return nullptr;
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
                return nullptr;
        }
    }
    return x.short_of(x.objects.insert({object}) != nullptr) ? root : nullptr;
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
    if (state.indexes_switched_off)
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

// The list of `Header` for a lookup; null when lookups are off, the indexes are gone or a
// duplicate name turned the list's lookups off, which counts as a decline.
template <class Header> const header_list<Header>* list_for_lookup() noexcept {
    const indexes* const x = for_lookup();
    if (!x)
        return nullptr;
    const header_list<Header>& list = list_of<Header>(*x);
    if (!list.unique) {
        count_decline(decline_reason::repeated_header);
        return nullptr;
    }
    return &list;
}

template <class Header> std::optional<Header*> find_header(std::string_view name) noexcept {
    const header_list<Header>* const list = list_for_lookup<Header>();
    if (!list)
        return std::nullopt;
    const auto* const found = list->by_name.find(name);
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
    const header_list<rp_instance>* const list = list_for_lookup<rp_instance>();
    if (!list)
        return std::nullopt;
    const auto* const own = list->by_name.find(header);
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
    } else if (const rp_object* const root = note_child(*x, object, before)) {
        if (const tree_entry* const entry = x->trees.find(root)) {
            tree_info* const tree = entry->info;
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
    if (!x)
        return;
    forget_attributes(*x, object);
    if (!x->objects.find(object))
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
    const hashed_record<rp_object>* const named = names ? names->find(hashed_name(name)) : nullptr;
    rp_object* const found = named ? named->record : nullptr;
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
        const kind_run* const run = run_from(runs, kind_ordinal);
        if (run != runs.end() && run->ordinal == kind_ordinal)
            return run->last;
        return run == runs.begin() ? nullptr : (run - 1)->last;
    });
}

std::optional<rp_object*> first_of_kind(const rp_object* parent, const rp_object* kind) noexcept {
    return with_runs(parent, kind, [](const run_list& runs, std::int32_t kind_ordinal) {
        const kind_run* const run = run_from(runs, kind_ordinal);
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

} // namespace rp::index
