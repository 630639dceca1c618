// SPDX-License-Identifier: Apache-2.0
// The comparison of the side indexes with the records, and the heap they hold: for the
// repository check and the benchmarks, built into the static library only.
#include "index/indexes.h"

#include "core/walk.h"
#include "index/index_set.h"

#include <string>
#include <vector>

namespace rp::index {

namespace {

// Compares the indexes with the records they describe and lists every difference.
class index_checker {
  public:
    index_checker(const index_set& indexes, std::vector<std::string>& problems) noexcept
        : indexes_(indexes), problems_(problems) {}

    template <class Header> void check_list(const Header* head, const char* kind) {
        const header_list<Header>& list = list_of<Header>(indexes_);
        const Header* previous = nullptr;
        std::size_t entries = 0;
        for (const Header* h = head; h; previous = h, h = h->next, ++entries) {
            if (!list.unique) // a repeated name has one entry for two headers
                continue;
            const auto* const own = list.by_name.find(hashed_name(h->name));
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
            if (indexes_.paths.find(e) == nullptr)
                fail(std::string("read file ") + e->path + " not indexed");
        if (indexes_.paths.size() != entries)
            fail("the read-file index holds another number of paths than the list");
        if (indexes_.last_path && indexes_.last_path != last)
            fail("the read-file list's indexed tail is not its last entry");
    }

    void check_tree(const char* definition, rp_object* root) {
        if (!root)
            return;
        const tree_entry* const tree = indexes_.trees.find(root);
        if (!tree) {
            check_small_tree(definition, root);
            return;
        }
        ++trees_;
        std::int64_t objects = 0;
        for (const rp_object* o = root; o; o = next_preorder(o)) {
            ++objects;
            if (!indexes_.objects.find(o))
                fail(std::string(definition) + ": object " + o->name + " not indexed");
            if (o->first_child)
                check_parent(definition, root, o);
            check_attributes(definition, o);
        }
        objects_ += objects;
        if (tree->info->objects != objects)
            fail(std::string(definition) + ": the index counts " +
                 std::to_string(tree->info->objects) + " objects for " + std::to_string(objects));
        check_bound(definition, root, *tree->info);
    }

    void check_totals() {
        if (indexes_.objects.size() != static_cast<std::size_t>(objects_))
            fail("the object index holds " + std::to_string(indexes_.objects.size()) +
                 " objects for " + std::to_string(objects_));
        if (indexes_.trees.size() != trees_)
            fail("the tree index holds another number of trees than the definitions");
        if (indexes_.parents.size() != parents_)
            fail("the parent index holds another number of parents than the trees");
        if (indexes_.attribute_lists.size() != attribute_lists_)
            fail("the attribute index holds lists of objects no tree holds");
    }

  private:
    void fail(std::string what) { problems_.push_back("index: " + std::move(what)); }

    // A tree the index does not keep is a small one, none of whose objects it knows; their
    // long attribute lists are kept all the same.
    void check_small_tree(const char* definition, const rp_object* root) {
        if (objects_up_to(root, trees_kept_from()) >= trees_kept_from())
            fail(std::string(definition) + ": tree not indexed");
        for (const rp_object* o = root; o; o = next_preorder(o)) {
            if (indexes_.objects.find(o))
                fail(std::string(definition) + ": object " + o->name +
                     " indexed in a tree not kept");
            check_attributes(definition, o);
        }
    }

    void check_parent(const char* definition, const rp_object* root, const rp_object* parent) {
        ++parents_;
        const parent_entry* const entry = indexes_.parents.find(parent);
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

    // A kept list has the object's last attribute and count, and each name finds the first
    // attribute of that name.
    void check_attributes(const char* definition, const rp_object* object) {
        const attribute_list* const list = indexes_.attribute_lists.find(object);
        if (!list)
            return;
        ++attribute_lists_;
        std::size_t count = 0;
        const rp_attribute* last = nullptr;
        bool unique = true;
        for (const rp_attribute* a = object->attributes; a; last = a, a = a->next, ++count) {
            const hashed_record<rp_attribute>* const named =
                list->names->find(hashed_name(as_name(a->name)));
            const rp_attribute* first = object->attributes;
            while (!same_name(as_name(first->name), as_name(a->name)))
                first = first->next;
            unique = unique && first == a;
            if (!named || named->record != first)
                fail(std::string(definition) + ": attribute " + a->name + " of " + object->name +
                     " indexed out of step");
        }
        if (list->last != last || list->count != count || list->unique != unique)
            fail(std::string(definition) + ": the attributes of " + object->name +
                 " indexed out of step");
    }

    void check_bound(const char* definition, const rp_object* root, const tree_info& tree) {
        std::int64_t listed = 0;
        tree.bound.by_string.for_each([&](const bound_entry& e) {
            for (const rp_object* o : *e.objects) {
                ++listed;
                if (o->name != e.string || root_of(indexes_, o) != root)
                    fail(std::string(definition) + ": bound object " + e.string +
                         " listed out of step");
            }
        });
        if (listed != tree.bound.count)
            fail(std::string(definition) + ": the index counts another number of bound objects");
    }

    const index_set& indexes_;
    std::vector<std::string>& problems_;
    std::int64_t objects_ = 0;
    std::size_t trees_ = 0;
    std::size_t parents_ = 0;
    std::size_t attribute_lists_ = 0;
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

std::size_t kept_trees() noexcept {
    return state.indexes ? state.indexes->trees.size() : 0;
}

std::size_t heap_bytes() noexcept {
    const index_set* const indexes = state.indexes;
    if (!indexes)
        return 0;
    std::size_t bytes =
        sizeof(index_set) + indexes->templates.by_name.bytes() + indexes->accesses.by_name.bytes() +
        indexes->instances.by_name.bytes() + indexes->roots.by_root.bytes() +
        indexes->roots.rootless.bytes() + indexes->paths.bytes() + indexes->objects.bytes() +
        indexes->parents.bytes() + indexes->ordinals.bytes() + indexes->trees.bytes();
    indexes->parents.for_each([&](const parent_entry& e) {
        if (e.runs)
            bytes += sizeof(run_list) + e.runs->bytes();
    });
    bytes += indexes->attribute_lists.bytes();
    indexes->attribute_lists.for_each(
        [&](const attribute_list& e) { bytes += sizeof(attribute_names) + e.names->bytes(); });
    indexes->trees.for_each([&](const tree_entry& e) {
        bytes += sizeof(tree_info) + e.info->bound.by_string.bytes();
        if (e.info->names)
            bytes += sizeof(object_names) + e.info->names->bytes();
        e.info->bound.by_string.for_each([&](const bound_entry& b) {
            if (b.objects)
                bytes += sizeof(flat_list<rp_object*>) + b.objects->bytes();
        });
    });
    return bytes;
}

} // namespace rp::index
