// SPDX-License-Identifier: Apache-2.0
// Lookups by name, without regard to letter case: definitions, attributes, objects. Every
// answer is exact: where a side index cannot give it, core walks the records.
#pragma once

#include "core/names.h"
#include "core/policy.h"
#include "core/records.h"
#include "core/walk.h"

#include <string_view>

namespace rp {

rp_template* find_template(std::string_view name) noexcept;
rp_access* find_access(std::string_view name) noexcept;
rp_instance* find_instance(std::string_view name) noexcept;

// The first template whose root object carries `root_name`; templates without a root are
// passed over.
rp_template* find_template_by_root(std::string_view root_name) noexcept;

// Hints that a definition of `name`, or a template root of `root_name`, is soon looked up
// and made: the lookups' first memory is fetched ahead. No answer changes.
template <class Header> void expect_definition(std::string_view name) noexcept;
void expect_template_root(std::string_view root_name) noexcept;

rp_attribute* find_attribute(const rp_object* object, std::string_view name) noexcept;

// The first object named `name` in the preorder walk that starts at `cursor` itself; the
// walk goes on past the end of `cursor`'s subtree to the end of the tree.
rp_object* find_object_from(rp_object* cursor, std::string_view name) noexcept;
const rp_object* find_object_from(const rp_object* cursor, std::string_view name) noexcept;

// The same for a tree of fewer than policy::kept_tree_objects objects, which no index keeps
// unless every tree is kept: the walk gives the index's answer for less than asking it.
rp_object* find_object_in_small_tree(rp_object* cursor, std::string_view name) noexcept;
const rp_object* find_object_in_small_tree(const rp_object* cursor, std::string_view name) noexcept;

// Whether `handle` is the address of an object of the tree under `root`. Only addresses are
// compared, so any value is safe to ask about.
bool holds_object(const rp_object* root, const rp_object* handle) noexcept;

// The list link that refers to `instance`, which is in the instance list.
rp_instance*& link_to(const rp_instance* instance) noexcept;

// Whether instance object `child` has the name `name`: the template's string itself once
// bound, else the same text without regard to letter case.
inline bool has_name(const rp_object* child, const char* name) noexcept {
    return child->name == name || same_name(as_name(child->name), as_name(name));
}

// The objects named as template object `kind` in the subtree of instance object `parent`, in
// preorder, one at a time; for a parent of the kind's parent kind. In a tree built by the
// creators' rules they are the parent's children of that kind, which stand as one run.
class objects_of_kind {
  public:
    objects_of_kind(rp_object* parent, const rp_object* kind) noexcept;

    // The next object, or null after the last.
    rp_object* next() noexcept {
        if (in_run_) {
            rp_object* const object = at_ && same_name(at_->name, name_) ? at_ : nullptr;
            at_ = object ? object->next_sibling : nullptr;
            return object;
        }
        return next_named_in_preorder(at_, end_, name_);
    }

  private:
    rp_object* at_;
    const rp_object* end_ = nullptr;
    std::string_view name_;
    bool in_run_ = false; // at_ walks the run of the kind's children
};

// The first child of instance object `parent` after `previous` (one of its children, or null
// for all of them) that has the name `name` (see has_name); null when none. `template_root`
// is the root of the instance's template.
rp_object* next_child_named(const rp_object* parent, const rp_object* previous, const char* name,
                            const rp_object* template_root) noexcept;

// The first child of instance object `parent` that has the name `name`, or null. `after`,
// when not null, is a child of another name that the one wanted likely follows at once: an
// access that names the kinds in the instance's order then finds each without a search.
rp_object* first_child_named(const rp_object* parent, const char* name,
                             const rp_object* template_root, const rp_object* after) noexcept;

// The objects of the instance tree under `root` whose name is `name` without regard to
// letter case, one at a time, in no particular order. `template_root` is the root of the
// instance's template. The repository must not change while they are read.
class objects_named {
  public:
    objects_named(rp_object* root, const rp_object* template_root, std::string_view name) noexcept;

    // The next object, or null after the last.
    rp_object* next() noexcept {
        if (listed_)
            return listed_ != listed_end_ ? *listed_++ : nullptr;
        return next_named_in_preorder(walk_, nullptr, name_);
    }

  private:
    rp_object* const* listed_ = nullptr; // the objects that carry the template's string
    rp_object* const* listed_end_ = nullptr;
    rp_object* walk_; // otherwise the preorder walk of the tree
    std::string_view name_;
};

// find_attribute_by_identity past the first few attributes of `object`, from `from` on: asks
// the index of long lists, or walks on.
rp_attribute* find_long_list_attribute(const rp_object* object, rp_attribute* from,
                                       const char* name, const rp_attribute* after) noexcept;

// The first attribute of `object` whose name is `name` by identity of the string. `after`,
// when not null, is an attribute of `object` that the one wanted likely follows: a selection
// in the instance's own order then finds each in one step. Inline: transfers ask it for
// every selected attribute of every object they serve, and most objects have a few
// attributes, which a walk passes quickest.
inline rp_attribute* find_attribute_by_identity(const rp_object* object, const char* name,
                                                const rp_attribute* after = nullptr) noexcept {
    rp_attribute* attribute = object->attributes;
    for (std::size_t step = 0; attribute && step < policy::walked_by_identity;
         ++step, attribute = attribute->next)
        if (attribute->name == name)
            return attribute;
    return attribute ? find_long_list_attribute(object, attribute, name, after) : nullptr;
}

} // namespace rp
