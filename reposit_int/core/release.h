// SPDX-License-Identifier: Apache-2.0
// Release of definitions: children before parents, every byte wiped before it goes back.
#pragma once

#include "core/memory.h"
#include "core/records.h"

namespace rp {

// Each releases the header that `link` refers to, with everything it owns, and leaves
// `link` referring to the released header's successor.
void release_template(rp_template*& link) noexcept;
void release_access(rp_access*& link) noexcept;
void release_instance(rp_instance*& link) noexcept;

// Releases everything the repository holds, the read-file list too, and drops the side
// indexes first: a repository built afterwards starts them afresh. Unlike release_instance it
// gives no emptied memory back; the caller does that once, at the end.
void release_repository() noexcept;

// Releases an object that never joined a tree or the indexes, with its attributes, and their
// names and its own when it owns them (an object made bound shares its template's).
void release_unlinked_object(rp_object* object, bool owns_names) noexcept;

// Releases an object's attributes with their buffers; their names only when `with_names`
// (template objects own them, bound access and instance objects share them).
void release_attributes(rp_object* object, bool with_names) noexcept;

// Releases a String, Intarray or Realarray buffer and takes back what it was charged.
void release_value_buffer(rp_attribute* attribute) noexcept;

// Gives back `attribute`'s value buffer, if any, leaving its value 0, and makes a new one of
// `count` elements (a String's with room for its terminating NUL), charged to `owner`, the
// instance that holds the attribute. The caller fills the buffer, then stores it and the count
// in the attribute. Null, the attribute left empty, when `count` is not positive or the heap
// has no room.
void* renew_value_buffer(memory::owner owner, rp_attribute* attribute, std::int32_t count) noexcept;

// The bytes a value buffer of `type` with `count` elements holds (0 for scalars).
long long value_buffer_bytes(std::int32_t type, long long count) noexcept;

} // namespace rp
