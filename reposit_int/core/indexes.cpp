// Side indexes over the records: lookups by name and by address in time that does not grow
// with the repository. See indexes.h for what each answers and when it declines.
#include "core/indexes.h"

#include "core/names.h"
#include "core/walk.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace rp::index {

namespace {

// Names as keys without regard to letter case; lookups take views, so nothing is copied.
struct folded_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        std::uint64_t hash = 1469598103934665603ull; // FNV-1a over the folded bytes
        for (const char c : name) {
            hash ^= static_cast<unsigned char>(fold_letter(c));
            hash *= 1099511628211ull;
        }
        return static_cast<std::size_t>(hash);
    }
};

struct folded_equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return same_name(a, b);
    }
};

template <class Value>
using name_map = std::unordered_map<std::string, Value, folded_hash, folded_equal>;
using name_set = std::unordered_set<std::string, folded_hash, folded_equal>;

// One definition list: its tail, each entry's predecessor and the entries by name. Names are
// unique per list, so the one entry of a name is the first.
template <class Header> struct header_list {
    Header* tail = nullptr;
    std::unordered_map<const Header*, Header*> previous;
    name_map<Header*> by_name;
    bool unique = true;

    void note(Header* header) {
        previous[header] = tail;
        tail = header;
        if (!by_name.emplace(as_name(header->name), header).second)
            unique = false;
    }

    void forget(const Header* header) {
        const auto entry = previous.find(header);
        if (entry == previous.end())
            return;
        Header* const before = entry->second;
        if (header->next)
            previous[header->next] = before;
        if (tail == header)
            tail = before;
        previous.erase(entry);
        const auto named = by_name.find(as_name(header->name));
        if (named != by_name.end() && named->second == header)
            by_name.erase(named);
    }

    std::optional<Header*> find(std::string_view name) const {
        if (!enabled() || !unique)
            return std::nullopt;
        const auto named = by_name.find(name);
        return named == by_name.end() ? nullptr : named->second;
    }
};

// Templates by their root object's name. A template's root is set after its header is noted,
// so templates wait in `rootless` until a lookup finds them with a root. Two templates with
// one root name keep the earlier in list order.
struct root_index {
    name_map<rp_template*> by_root;
    std::vector<rp_template*> rootless; // in list order
    std::unordered_map<const rp_template*, std::uint64_t> order;
    std::uint64_t next_order = 0;
    bool shared_root_seen = false;
    bool reliable = true;

    void note(rp_template* header) {
        order[header] = next_order++;
        rootless.push_back(header);
    }

    void forget(const rp_template* header) {
        order.erase(header);
        std::erase(rootless, header);
        if (!header->root)
            return;
        const auto named = by_root.find(as_name(header->root->name));
        if (named != by_root.end() && named->second == header) {
            by_root.erase(named);
            if (shared_root_seen) // the next template of that root name is not at hand
                reliable = false;
        }
    }

    void catch_up() {
        std::erase_if(rootless, [this](rp_template* header) {
            if (!header->root)
                return false;
            const auto [entry, fresh] = by_root.emplace(as_name(header->root->name), header);
            if (!fresh) {
                shared_root_seen = true;
                if (order[header] < order[entry->second])
                    entry->second = header;
            }
            return true;
        });
    }
};

// The children of an instance object of one kind: a run of siblings, first to last.
struct kind_run {
    rp_object* first;
    rp_object* last;
};

using run_map = std::map<std::int32_t, kind_run>;

struct object_info {
    rp_object* root = nullptr;       // the root of the object's tree
    rp_object* last_child = nullptr; // the child without a next sibling
    std::int64_t children = 0;
    std::int32_t ordinal = -1;      // position among its siblings, once they are numbered
    bool children_numbered = false; // whether the children carry their ordinals
    std::unique_ptr<run_map> runs;  // by the kind's ordinal
};

struct tree_info {
    std::int64_t objects = 0;
    std::int64_t bound = 0;  // objects that carry their template object's string
    bool kind_placed = true; // every child was placed where its kind's position puts it
    bool names_unique = true;
    std::unique_ptr<name_map<rp_object*>> names; // built by the first lookup by name
    std::unordered_map<const char*, std::vector<rp_object*>> by_string; // bound objects
};

struct indexes {
    bool enabled = true;
    header_list<rp_template> templates;
    header_list<rp_access> accesses;
    header_list<rp_instance> instances;
    root_index roots;
    name_set paths;
    rp_read_file* last_path = nullptr;
    std::unordered_map<const rp_object*, object_info> objects;
    std::unordered_map<const rp_object*, tree_info> trees;
    // False once a numbered template object gained a child other than at its end: the kind
    // runs of instance objects are keyed by ordinals that may then be out of date.
    bool ordinals_stable = true;
};

indexes& all() {
    static indexes instance;
    return instance;
}

template <class Header> header_list<Header>& list_of();
template <> header_list<rp_template>& list_of() {
    return all().templates;
}
template <> header_list<rp_access>& list_of() {
    return all().accesses;
}
template <> header_list<rp_instance>& list_of() {
    return all().instances;
}

object_info* info_of(const rp_object* object) {
    const auto found = all().objects.find(object);
    return found == all().objects.end() ? nullptr : &found->second;
}

tree_info* tree_of(const object_info* info) {
    if (!info)
        return nullptr;
    const auto found = all().trees.find(info->root);
    return found == all().trees.end() ? nullptr : &found->second;
}

void add_name(tree_info& tree, rp_object* object) {
    if (!tree.names->emplace(as_name(object->name), object).second) {
        tree.names_unique = false;
        tree.names.reset();
    }
}

// The tree's names, built on first use; null when two of its objects share a name.
const name_map<rp_object*>* names_of(const object_info& info) {
    tree_info* const tree = tree_of(&info);
    if (!tree || !tree->names_unique)
        return nullptr;
    if (!tree->names) {
        tree->names = std::make_unique<name_map<rp_object*>>();
        for (rp_object* object = info.root; object && tree->names; object = next_preorder(object))
            add_name(*tree, object);
    }
    return tree->names.get();
}

bool unique_names(const rp_object* any_object) {
    const object_info* const info = info_of(any_object);
    return info && names_of(*info);
}

// The position of template object `kind` among its siblings, numbering them on first use;
// -1 when it has no parent or the ordinals cannot be trusted.
std::int32_t ordinal(const rp_object* kind) {
    if (!kind->parent || !all().ordinals_stable)
        return -1;
    object_info* const parent = info_of(kind->parent);
    if (!parent)
        return -1;
    if (!parent->children_numbered) {
        std::int32_t next = 0;
        for (const rp_object* c = kind->parent->first_child; c; c = c->next_sibling)
            if (object_info* child = info_of(c))
                child->ordinal = next++;
        parent->children_numbered = true;
    }
    const object_info* const info = info_of(kind);
    return info ? info->ordinal : -1;
}

// Asks `query` about the kind runs of instance object `parent` with `kind`'s ordinal, when the
// runs describe its children: its tree was grown by kind placement only, and `kind`'s
// template has unique names. A parent without children needs no runs: the answer is null.
template <class Query>
std::optional<rp_object*> with_runs(const rp_object* parent, const rp_object* kind, Query&& query) {
    if (!all().enabled || !all().ordinals_stable)
        return std::nullopt;
    const object_info* const info = info_of(parent);
    const tree_info* const tree = tree_of(info);
    if (!tree || !tree->kind_placed || !unique_names(kind))
        return std::nullopt;
    const std::int32_t kind_ordinal = ordinal(kind);
    if (kind_ordinal < 0)
        return std::nullopt;
    if (!parent->first_child)
        return nullptr;
    if (!info->runs || info->runs->empty())
        return std::nullopt;
    return query(*info->runs, kind_ordinal);
}

void note_kind_child(object_info& parent, tree_info& tree, rp_object* child,
                     const rp_object* kind) {
    const std::int32_t kind_ordinal = ordinal(kind);
    if (kind_ordinal < 0) {
        tree.kind_placed = false;
        return;
    }
    if (!parent.runs)
        parent.runs = std::make_unique<run_map>();
    const auto [run, fresh] = parent.runs->try_emplace(kind_ordinal, kind_run{child, child});
    if (!fresh) // kind placement puts a child at the end of its kind's run
        run->second.last = child;
}

} // namespace

bool enabled() noexcept {
    return all().enabled;
}

void set_enabled(bool on) noexcept {
    all().enabled = on;
}

template <class Header> void note_header(Header* header) noexcept {
    list_of<Header>().note(header);
    if constexpr (std::is_same_v<Header, rp_template>)
        all().roots.note(header);
}

template <class Header> void forget_header(Header* header) noexcept {
    list_of<Header>().forget(header);
    if constexpr (std::is_same_v<Header, rp_template>)
        all().roots.forget(header);
}

template <class Header> Header* last_header() noexcept {
    return list_of<Header>().tail;
}

template <class Header> std::optional<Header*> find_header(std::string_view name) noexcept {
    return list_of<Header>().find(name);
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
    if (!enabled())
        return std::nullopt;
    const auto& previous = all().instances.previous;
    const auto entry = previous.find(header);
    if (entry == previous.end())
        return std::nullopt;
    return entry->second;
}

std::optional<rp_template*> find_template_by_root(std::string_view root_name) noexcept {
    root_index& roots = all().roots;
    if (!enabled() || !roots.reliable)
        return std::nullopt;
    roots.catch_up();
    const auto named = roots.by_root.find(root_name);
    return named == roots.by_root.end() ? nullptr : named->second;
}

std::optional<bool> path_handled(std::string_view path) noexcept {
    if (!enabled())
        return std::nullopt;
    return all().paths.find(path) != all().paths.end();
}

void note_path(rp_read_file* entry) noexcept {
    all().paths.emplace(as_name(entry->path));
    all().last_path = entry;
}

rp_read_file* last_path() noexcept {
    return all().last_path;
}

void forget_paths() noexcept {
    all().paths.clear();
    all().last_path = nullptr;
}

void note_object(rp_object* object, const rp_object* before, const rp_object* kind) noexcept {
    indexes& x = all();
    rp_object* const parent = object->parent;
    if (!parent) {
        x.objects[object].root = object;
        tree_info& tree = x.trees[object];
        tree = tree_info{};
        tree.objects = 1;
        return;
    }
    object_info* const up = info_of(parent);
    if (!up) // a parent made before the index knew it; never by the constructors
        return;
    object_info& info = x.objects[object]; // nodes stay put, so `up` stays valid
    info.root = up->root;
    ++up->children;
    if (!object->next_sibling)
        up->last_child = object;
    if (up->children_numbered) {
        if (object->next_sibling) {
            up->children_numbered = false;
            x.ordinals_stable = false;
        } else {
            const object_info* const previous = before ? info_of(before) : nullptr;
            info.ordinal = previous ? previous->ordinal + 1 : 0;
        }
    }
    tree_info* const tree = tree_of(&info);
    if (!tree)
        return;
    ++tree->objects;
    if (tree->names)
        add_name(*tree, object);
    if (kind)
        note_kind_child(*up, *tree, object, kind);
    else
        tree->kind_placed = false;
}

void note_bound(rp_object* object) noexcept {
    tree_info* const tree = tree_of(info_of(object));
    if (!tree)
        return;
    ++tree->bound;
    tree->by_string[object->name].push_back(object);
}

void forget_object(const rp_object* object) noexcept {
    indexes& x = all();
    const auto found = x.objects.find(object);
    if (found == x.objects.end())
        return;
    const bool root = found->second.root == object;
    x.objects.erase(found);
    if (root)
        x.trees.erase(object);
}

std::optional<bool> holds(const rp_object* root, const rp_object* handle) noexcept {
    if (!enabled())
        return std::nullopt;
    const object_info* const info = info_of(handle);
    return root && info && info->root == root;
}

std::optional<rp_object*> child_at_or_after(const rp_object* parent,
                                            std::int32_t position) noexcept {
    if (!enabled())
        return std::nullopt;
    const object_info* const info = info_of(parent);
    if (!info || position < info->children || !info->last_child)
        return std::nullopt;
    rp_object* const last = info->last_child;
    if (last->parent != parent || last->next_sibling)
        return std::nullopt;
    return last;
}

std::optional<rp_object*> find_object_from(const rp_object* cursor,
                                           std::string_view name) noexcept {
    if (!enabled())
        return std::nullopt;
    if (!cursor)
        return nullptr;
    const object_info* const info = info_of(cursor);
    const name_map<rp_object*>* const names = info ? names_of(*info) : nullptr;
    if (!names)
        return std::nullopt;
    const auto named = names->find(name);
    if (named == names->end())
        return nullptr; // none in the whole tree, so none from the cursor on
    rp_object* const found = named->second;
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
    return with_runs(parent, kind, [](const run_map& runs, std::int32_t kind_ordinal) {
        // Behind the run of the kind, or behind the run of the nearest kind before it.
        const auto run = runs.lower_bound(kind_ordinal);
        if (run != runs.end() && run->first == kind_ordinal)
            return run->second.last;
        return run == runs.begin() ? nullptr : std::prev(run)->second.last;
    });
}

std::optional<rp_object*> first_of_kind(const rp_object* parent, const rp_object* kind) noexcept {
    return with_runs(parent, kind, [](const run_map& runs, std::int32_t kind_ordinal) {
        const auto run = runs.find(kind_ordinal);
        return run == runs.end() ? nullptr : run->second.first;
    });
}

std::optional<const std::vector<rp_object*>*>
bound_objects(const rp_object* root, const rp_object* template_root, const char* name) noexcept {
    if (!fully_bound(root) || !template_root || !unique_names(template_root))
        return std::nullopt;
    static const std::vector<rp_object*> none;
    const tree_info* const tree = tree_of(info_of(root));
    const auto found = tree->by_string.find(name);
    return found == tree->by_string.end() ? &none : &found->second;
}

bool fully_bound(const rp_object* root) noexcept {
    if (!enabled() || !root)
        return false;
    const tree_info* const tree = tree_of(info_of(root));
    return tree && tree->bound == tree->objects;
}

} // namespace rp::index
