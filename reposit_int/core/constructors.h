// SPDX-License-Identifier: Apache-2.0
// Constructors of headers, objects and attributes, each charging the memory counter of the
// definition that owns what it makes.
#pragma once

#include "core/attribute_types.h"
#include "core/memory.h"
#include "core/records.h"

#include <cstdint>
#include <string_view>

namespace rp {

// Every constructor gives null when the heap runs out, and then keeps nothing of what it
// began: no record, no link, no charge.

// Each appends a new header at the tail of its list with its own counter, already holding
// the header's charge.
rp_template* append_template(std::string_view name) noexcept;
rp_access* append_access(std::string_view name) noexcept;
rp_instance* append_instance(std::string_view name) noexcept;

// What a new object of an access or instance starts from: `counterpart`, its template object
// when known, and whether it carries unset attributes like every attribute of that object
// (made when a caller makes an object of a kind, as rp_new and rp_allocate do) or none (its
// attributes come later, line by line). An object whose name spells `counterpart`'s exactly
// carries that object's string from the start, and its attributes carry theirs: it is bound
// as it is made, and binding has no copy to give up. One spelt otherwise keeps a copy of its
// own until binding, so that messages show the name as written. Template objects have none.
enum class unset_attributes : bool { none, of_counterpart };
struct object_origin {
    const rp_object* counterpart = nullptr;
    unset_attributes attributes = unset_attributes::none;
};

// Every object and attribute constructor below charges the counter of `owner`, the definition
// that the new record belongs to.

// A new root object (no parent, no sibling); the caller stores it as its header's root. Its
// attributes, if any, are made before the object joins the repository.
rp_object* make_root_object(memory::owner owner, std::string_view name,
                            object_origin origin = {}) noexcept;

// A new child of `parent`, following its `position`-th child (first when 0, last when the
// parent has fewer children).
rp_object* make_child_object(memory::owner owner, rp_object* parent, std::string_view name,
                             std::int32_t position, object_origin origin = {}) noexcept;

// The child of `parent` that a new child at `position` follows: null when it goes in front
// (position 0 or no children), else the `position`-th child or the last, whichever is first.
rp_object* child_at_position(const rp_object* parent, std::int32_t position) noexcept;

// A new child of `parent` right after its child `before` (in front when null). `kind` is the
// template object of the new child when `before` is where its kind's position puts it, else
// null. It starts from `origin` as a root does.
rp_object* make_child_after(memory::owner owner, rp_object* parent, rp_object* before,
                            std::string_view name, const rp_object* kind,
                            object_origin origin = {}) noexcept;

// The tail of an attribute list as a caller that appends one attribute after another knows
// it: `last`, the object's last attribute, is its `count`-th. It spares the walk to the tail;
// one that is out of date (not the last any more) is not used.
struct attribute_tail {
    rp_attribute* last = nullptr;
    std::size_t count = 0;
};

// A new unset attribute at the tail of `object`'s list; nothing when `object` is null. A
// `tail` given is used and then moved to the new attribute.
rp_attribute* add_attribute(memory::owner owner, rp_object* object, std::string_view name,
                            attr_type type, attribute_tail* tail = nullptr) noexcept;
// The same for an access or instance object whose template attribute `counterpart` is at
// hand: the attribute is bound from the start, carrying `counterpart`'s name string instead
// of a copy, and costs its record alone.
rp_attribute* add_bound_attribute(memory::owner owner, rp_object* object,
                                  const rp_attribute* counterpart, attr_type type,
                                  attribute_tail* tail = nullptr) noexcept;

// The value an attribute of `type` holds before anything is stored in it.
constexpr double unset_value(attr_type type) noexcept {
    return type_of(type).unset;
}

} // namespace rp
