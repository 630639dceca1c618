// SPDX-License-Identifier: Apache-2.0
// Side indexes over the records: lookups by name and by address in time that does not grow
// with the repository. Only core's lookups and edits reach them; the other subsystems ask
// core/lookup.h.
//
// They hold pointers into the records and no copy of a name: keys hash and compare the
// records' own strings without regard to letter case. Every block comes from the heap
// module, charged to no memory counter. They live in the process state, made by the first
// record that needs them and dropped, wiped, by rp_close.
//
// Every lookup answers exactly as the plain walk it stands in for, or declines (an empty
// optional, or false) where it does not know the answer; core then walks. Where an index
// turned part of itself off (a duplicate name, a child out of kind order, ...) or ran out of
// memory, the decline is counted by reason in the process state: the tests and the benchmark
// check that nothing declined that should have answered.
//
// Each index lives in a file of its own with its upkeep: header_index (definition lists,
// templates by root name, handled paths), tree_index (objects, parents, trees and their
// names), kind_index (template ordinals, instance children as runs of one kind), bound_index
// (the objects of each template string), attribute_index (long attribute lists). index_set
// holds them all; each operation uses it through one index_use, which drops the set when an
// allocation failed on the way.
#pragma once

#include "core/policy.h"
#include "core/records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rp::index {

// Definition lists. note_header runs once the header is the tail of its list; forget_header
// while it is still linked.
template <class Header> void note_header(Header* header) noexcept;
template <class Header> void forget_header(Header* header) noexcept;

// The last header of a list, or null when it is empty or the index does not know it.
template <class Header> Header* last_header() noexcept;

// The header in front of `header` (null for the head).
std::optional<rp_instance*> previous(const rp_instance* header) noexcept;

// The header of that name, without regard to letter case, or null.
template <class Header> std::optional<Header*> find_header(std::string_view name) noexcept;

// The first template, in list order, whose root object carries `root_name`.
std::optional<rp_template*> find_template_by_root(std::string_view root_name) noexcept;

// Hints that a header of `name`, or a template root of `root_name`, is soon looked up and
// then noted: the slots those touch are fetched ahead. No answer changes.
template <class Header> void expect_header(std::string_view name) noexcept;
void expect_template_root(std::string_view root_name) noexcept;

// The read-file list: whether a path equal without regard to case was handled; its tail.
std::optional<bool> path_handled(std::string_view path) noexcept;
void note_path(rp_read_file* entry) noexcept;
rp_read_file* last_path() noexcept;

// Objects. note_object runs for every new object once it is linked: `before` is the child it
// follows (null when it became the first child), and `kind` its template object when it was
// placed as its kind's position demands (null for any other placement and for roots).
//
// Trees of fewer than kept_tree_objects objects (core/policy.h) are not kept, and every lookup
// about one declines, uncounted. The tree that reaches it is noted whole from its records and
// kept from then on; a small template is noted whole once a lookup about a kept tree bound to
// it needs its objects. True when the object's tree is kept now.
inline constexpr std::int64_t kept_tree_objects = policy::kept_tree_objects;
bool note_object(rp_object* object, const rp_object* before, const rp_object* kind) noexcept;
// Runs when binding gives `object` its template object's name string, and after note_object
// for a new object that carries it from the start, where that found its tree kept (for any
// other the lookup would only miss, in a table that may be large).
void note_bound(rp_object* object) noexcept;
// Runs for each object of a tree being released, children before their parent.
void forget_object(const rp_object* object) noexcept;

// Attribute lists of long_attribute_list attributes or more are kept (core/policy.h); shorter
// ones are walked. The last attribute of `object`, when the index keeps its list.
inline constexpr std::size_t long_attribute_list = policy::kept_attribute_list;
std::optional<rp_attribute*> last_attribute(const rp_object* object) noexcept;
// Runs once `attribute` is linked as the last of `object`'s attributes, for lists of
// long_attribute_list or more; `count` is their number when the list is not kept yet.
void note_attribute(rp_object* object, rp_attribute* attribute, std::size_t count) noexcept;
// The first attribute of `object` whose name equals `name` without regard to letter case,
// or null; the first carrying the string `name` itself, or null, trying the successor of
// `after` (an attribute of `object`, or null) first.
std::optional<rp_attribute*> find_attribute(const rp_object* object,
                                            std::string_view name) noexcept;
std::optional<rp_attribute*> find_attribute_by_identity(const rp_object* object, const char* name,
                                                        const rp_attribute* after) noexcept;

// Whether `handle` is one of the objects of the tree under `root`. Only compares addresses.
std::optional<bool> holds(const rp_object* root, const rp_object* handle) noexcept;

// The last child of `parent` when `position` is at least its number of children.
std::optional<rp_object*> child_at_or_after(const rp_object* parent,
                                            std::int32_t position) noexcept;

// The first object named `name` in the preorder walk from `cursor` to the end of its tree.
std::optional<rp_object*> find_object_from(const rp_object* cursor, std::string_view name) noexcept;

// The child of instance object `parent` after which a new child of template object `kind`
// goes (null: in front), where `template_parent` is the template object of `parent`'s kind.
std::optional<rp_object*> kind_insertion_point(const rp_object* parent,
                                               const rp_object* template_parent,
                                               const rp_object* kind) noexcept;

// The first child of `parent` of template object `kind`, or null when it has none; the
// children of that kind follow it as one run.
std::optional<rp_object*> first_of_kind(const rp_object* parent, const rp_object* kind) noexcept;

// The first and last child of one kind, both null when there is none.
struct child_run {
    rp_object* first;
    rp_object* last;
};

// Whether the children of instance object `parent` stand as runs of one name each, in
// template order: its tree grew by kind placement only and its template, whose root is
// `template_root`, has unique names. False also where that is not known.
bool children_grouped(const rp_object* parent, const rp_object* template_root) noexcept;

// The run of `parent`'s children named `name`: those of the template object of that name in
// the tree under `template_root`, when it is a child of the parent's kind.
std::optional<child_run> run_named(const rp_object* parent, const rp_object* template_root,
                                   std::string_view name) noexcept;

// The objects of the tree under `root` that carry the name string `name`, when every object
// of that tree is bound and `template_root`'s tree has unique names, so that equal text means
// the same string. In no particular order; valid until the next change to the repository.
std::optional<std::span<rp_object* const>>
bound_objects(const rp_object* root, const rp_object* template_root, const char* name) noexcept;

// Whether every object of the tree under `root` carries its template object's string.
bool fully_bound(const rp_object* root) noexcept;

// Gives back every block of the indexes, wiped; the next record starts them afresh.
void drop() noexcept;

// For the repository check and the benchmarks (index_check.cpp, in the static library only):
// every difference between the indexes and the records, one line each; the heap they hold;
// the trees they keep now.
void compare_with_records(std::vector<std::string>& problems);
std::size_t heap_bytes() noexcept;
std::size_t kept_trees() noexcept;

} // namespace rp::index
