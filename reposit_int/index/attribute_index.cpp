// SPDX-License-Identifier: Apache-2.0
// The side index of long attribute lists: appending at the tail and finding by name in time
// that does not grow with the list. See indexes.h for what each answers and when it declines.
#include "index/indexes.h"

#include "index/index_set.h"

namespace rp::index {

namespace {

// Adds `attribute` to the names of `list`; false when the table could not grow.
bool add_name(attribute_list& list, rp_attribute* attribute) noexcept {
    const hashed_record<rp_attribute>* const stored = list.names->insert(with_hash(attribute));
    if (!stored)
        return false;
    if (stored->record != attribute) // a later one of a name already there: the first stays
        list.unique = false;
    return true;
}

// Starts keeping `object`'s list, now `count` long; false when it could not get memory.
bool start_list(index_set& indexes, rp_object* object, rp_attribute* last,
                std::size_t count) noexcept {
    auto* const names = make<attribute_names>();
    if (!names)
        return false;
    attribute_list* const list = indexes.attribute_lists.insert({object, last, count, names, true});
    if (!list) {
        unmake(names);
        return false;
    }
    for (rp_attribute* a = object->attributes; a; a = a->next)
        if (!add_name(*list, a))
            return false;
    return true;
}

// The first attribute of `list` named `name`, or null.
rp_attribute* named(const attribute_list& list, std::string_view name) noexcept {
    const hashed_record<rp_attribute>* const found = list.names->find(hashed_name(name));
    return found ? found->record : nullptr;
}

// The list the index keeps for `object`, when lookups may use it.
const attribute_list* kept_list(const rp_object* object) noexcept {
    if (!object)
        return nullptr;
    const index_use use = index_use::for_lookup();
    return use ? use->attribute_lists.find(object) : nullptr;
}

} // namespace

void forget_attributes(index_set& indexes, const rp_object* object) noexcept {
    if (const attribute_list* const list = indexes.attribute_lists.find(object)) {
        unmake(list->names);
        indexes.attribute_lists.erase(object);
    }
}

std::optional<rp_attribute*> last_attribute(const rp_object* object) noexcept {
    const attribute_list* const list = kept_list(object);
    if (!list)
        return std::nullopt;
    return list->last;
}

void note_attribute(rp_object* object, rp_attribute* attribute, std::size_t count) noexcept {
    const index_use use = index_use::for_upkeep();
    if (!use)
        return;
    if (attribute_list* const list = use->attribute_lists.find(object)) {
        list->last = attribute;
        ++list->count;
        use->made(add_name(*list, attribute));
    } else if (count >= long_attribute_list) {
        use->made(start_list(*use, object, attribute, count));
    }
}

std::optional<rp_attribute*> find_attribute(const rp_object* object,
                                            std::string_view name) noexcept {
    const attribute_list* const list = kept_list(object);
    if (!list)
        return std::nullopt;
    return named(*list, name);
}

std::optional<rp_attribute*> find_attribute_by_identity(const rp_object* object, const char* name,
                                                        const rp_attribute* after) noexcept {
    const attribute_list* const list = kept_list(object);
    if (!list)
        return std::nullopt;
    // With names unique, the one attribute of equal text is the only one that can carry
    // the string itself, wherever it is found.
    if (!list->unique) {
        count_decline(decline_reason::repeated_attribute);
        return std::nullopt;
    }
    if (after && after->next && after->next->name == name)
        return after->next;
    rp_attribute* const found = named(*list, as_name(name));
    return found && found->name == name ? found : nullptr;
}

} // namespace rp::index
