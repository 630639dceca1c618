// SPDX-License-Identifier: Apache-2.0
// The side index of kinds: template objects numbered among their siblings, instance children
// as runs of one kind. See indexes.h for what each answers and when it declines.
#include "index/indexes.h"

#include "index/index_set.h"

#include <algorithm>

namespace rp::index {

namespace {

// The position of template object `kind` among its siblings, numbering them on first use
// (and noting a small template whole); -1 when it has no parent or the index does not know it.
std::int32_t ordinal(index_set& indexes, const rp_object* kind) noexcept {
    if (!kind->parent)
        return -1;
    parent_entry* parent = indexes.parents.find(kind->parent);
    if (!parent && template_tree(indexes, kind))
        parent = indexes.parents.find(kind->parent);
    if (!parent)
        return -1;
    if (!parent->numbered) {
        std::int32_t next = 0;
        for (const rp_object* c = kind->parent->first_child; c; c = c->next_sibling)
            if (!indexes.made(indexes.ordinals.insert({c, next++})))
                return -1;
        parent->numbered = true;
    }
    const ordinal_entry* const found = indexes.ordinals.find(kind);
    return found ? found->ordinal : -1;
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

// Whether the kind runs of `tree` describe the children of its objects: it grew by kind
// placement only and no template ordinal moved. Counts the decline when they do not.
bool kind_runs_hold(const index_set& indexes, const tree_info& tree) noexcept {
    if (indexes.ordinals_stable && tree.kind_placed)
        return true;
    count_decline(indexes.ordinals_stable ? decline_reason::unplaced_child
                                          : decline_reason::moved_ordinals);
    return false;
}

// Whether the kind runs of `parent`'s children describe them, by the template objects of
// `template_object`'s tree: the tree is kept and grew by kind placement only, and that
// template has unique names.
bool runs_describe(index_set& indexes, const rp_object* parent,
                   const rp_object* template_object) noexcept {
    const tree_info* const tree = tree_of(indexes, parent);
    return tree && kind_runs_hold(indexes, *tree) && unique_names(indexes, template_object);
}

// Asks `query` about the kind runs of instance object `parent` with `kind`'s ordinal, when the
// runs describe its children: its tree was grown by kind placement only, and `kind`'s
// template has unique names. A parent without children needs no runs: the answer is
// `childless`.
template <class Answer, class Query>
std::optional<Answer> ask_runs(index_set& indexes, const rp_object* parent, const rp_object* kind,
                               Answer childless, Query&& query) noexcept {
    if (!runs_describe(indexes, parent, kind))
        return std::nullopt;
    const std::int32_t kind_ordinal = ordinal(indexes, kind);
    const parent_entry* const info = indexes.parents.find(parent);
    if (kind_ordinal < 0 || indexes.short_of_memory)
        return std::nullopt;
    if (!parent->first_child)
        return childless;
    if (info && info->runs && info->runs->size() > 0)
        return query(*info->runs, kind_ordinal);
    return std::nullopt;
}

// The run of `kind`'s children of `parent`, both ends null when it has none.
std::optional<child_run> ask_run_of_kind(index_set& indexes, const rp_object* parent,
                                         const rp_object* kind) noexcept {
    return ask_runs(indexes, parent, kind, child_run{nullptr, nullptr},
                    [](const run_list& runs, std::int32_t kind_ordinal) {
                        const kind_run* const run = run_from(runs, kind_ordinal);
                        return run != runs.end() && run->ordinal == kind_ordinal
                                   ? child_run{run->first, run->last}
                                   : child_run{nullptr, nullptr};
                    });
}

} // namespace

bool note_ordinal(index_set& indexes, parent_entry& up, const rp_object* object,
                  const rp_object* before) noexcept {
    if (!up.numbered)
        return true;
    if (object->next_sibling) { // the numbers behind it are out of date
        up.numbered = false;
        indexes.ordinals_stable = false;
        return true;
    }
    const ordinal_entry* const previous = before ? indexes.ordinals.find(before) : nullptr;
    const std::int32_t next = previous ? previous->ordinal + 1 : 0;
    return indexes.made(indexes.ordinals.insert({object, next}));
}

bool note_kind_child(index_set& indexes, tree_info& tree, rp_object* child,
                     const rp_object* kind) noexcept {
    const std::int32_t kind_ordinal = ordinal(indexes, kind);
    if (kind_ordinal < 0) {
        tree.kind_placed = false;
        return true;
    }
    parent_entry* const up = indexes.parents.find(child->parent);
    if (!up->runs && !indexes.made(up->runs = make<run_list>()))
        return false;
    run_list& runs = *up->runs;
    kind_run* const at = run_from(runs, kind_ordinal);
    if (at != runs.end() && at->ordinal == kind_ordinal) {
        at->last = child; // kind placement puts a child at the end of its kind's run
        return true;
    }
    return indexes.made(
        runs.insert(static_cast<std::size_t>(at - runs.begin()), {kind_ordinal, child, child}));
}

bool behind_earlier_kinds(index_set& indexes, const rp_object* child,
                          const rp_object* kind) noexcept {
    const std::int32_t kind_ordinal = ordinal(indexes, kind);
    if (kind_ordinal < 0)
        return false;
    const parent_entry* const up = indexes.parents.find(child->parent);
    return !up || !up->runs || up->runs->size() == 0 ||
           (up->runs->end() - 1)->ordinal <= kind_ordinal;
}

void forget_kinds(index_set& indexes, const rp_object* object) noexcept {
    if (parent_entry* const own = indexes.parents.find(object)) {
        unmake(own->runs);
        own->runs = nullptr;
    }
    indexes.ordinals.erase(object);
}

std::optional<rp_object*> kind_insertion_point(const rp_object* parent,
                                               const rp_object* template_parent,
                                               const rp_object* kind) noexcept {
    if (!kind || kind->parent != template_parent)
        return std::nullopt;
    const index_use use = index_use::for_lookup();
    if (!use)
        return std::nullopt;
    const std::optional<rp_object*> point = ask_runs<rp_object*>(
        *use, parent, kind, nullptr, [](const run_list& runs, std::int32_t kind_ordinal) {
            // Behind the run of the kind, or behind the run of the nearest kind before it.
            const kind_run* const run = run_from(runs, kind_ordinal);
            if (run != runs.end() && run->ordinal == kind_ordinal)
                return run->last;
            return run == runs.begin() ? nullptr : (run - 1)->last;
        });
    return use.intact() ? point : std::nullopt;
}

std::optional<rp_object*> first_of_kind(const rp_object* parent, const rp_object* kind) noexcept {
    const index_use use = index_use::for_lookup();
    if (!use)
        return std::nullopt;
    const std::optional<child_run> run = ask_run_of_kind(*use, parent, kind);
    if (!run || !use.intact())
        return std::nullopt;
    return run->first;
}

bool children_grouped(const rp_object* parent, const rp_object* template_root) noexcept {
    const index_use use = index_use::for_lookup();
    return use && template_root && runs_describe(*use, parent, template_root) && use.intact();
}

// The children of one name are those of the one template object of that name under the
// parent's kind.
std::optional<child_run> run_named(const rp_object* parent, const rp_object* template_root,
                                   std::string_view name) noexcept {
    const index_use use = index_use::for_lookup();
    if (!use || !template_root || !tree_of(*use, parent) || !template_tree(*use, template_root))
        return std::nullopt;
    const std::optional<rp_object*> kind = named_from(*use, template_root, name);
    if (!kind || !*kind || !(*kind)->parent || !same_name((*kind)->parent->name, parent->name))
        return std::nullopt;
    const std::optional<child_run> run = ask_run_of_kind(*use, parent, *kind);
    return use.intact() ? run : std::nullopt;
}

} // namespace rp::index
