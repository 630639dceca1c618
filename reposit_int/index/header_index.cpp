// SPDX-License-Identifier: Apache-2.0
// The side indexes of the lists: definitions by name, templates by root name, handled paths.
// See indexes.h for what each answers and when it declines.
#include "index/indexes.h"

#include "index/index_set.h"

namespace rp::index {

namespace {

// The list of `Header` for a lookup; none when lookups are off, the set is gone or a
// duplicate name turned the list's lookups off, which counts as a decline.
template <class Header> const header_list<Header>* list_for_lookup(const index_use& use) noexcept {
    if (!use)
        return nullptr;
    const header_list<Header>& list = list_of<Header>(*use);
    if (!list.unique) {
        count_decline(decline_reason::repeated_header);
        return nullptr;
    }
    return &list;
}

} // namespace

template <class Header> void note_header(Header* header) noexcept {
    const index_use use = index_use::for_upkeep();
    if (!use)
        return;
    use->made(list_of<Header>(*use).note(header));
    if constexpr (std::is_same_v<Header, rp_template>)
        use->made(use->roots.note(header));
}

template <class Header> void forget_header(Header* header) noexcept {
    const index_use use = index_use::existing();
    if (!use)
        return;
    list_of<Header>(*use).forget(header);
    if constexpr (std::is_same_v<Header, rp_template>)
        use->roots.forget(header);
}

template <class Header> Header* last_header() noexcept {
    return state.indexes ? list_of<Header>(*state.indexes).tail : nullptr;
}

template <class Header> std::optional<Header*> find_header(std::string_view name) noexcept {
    const index_use use = index_use::for_lookup();
    const header_list<Header>* const list = list_for_lookup<Header>(use);
    if (!list)
        return std::nullopt;
    const auto* const found = list->by_name.find(hashed_name(name));
    return found ? found->header : nullptr;
}

template <class Header> void expect_header(std::string_view name) noexcept {
    if (state.indexes)
        list_of<Header>(*state.indexes).by_name.prefetch(hashed_name(name));
}

void expect_template_root(std::string_view root_name) noexcept {
    if (state.indexes)
        state.indexes->roots.by_root.prefetch(hashed_name(root_name));
}

// The three lists of definitions.
template void expect_header<rp_template>(std::string_view) noexcept;
template void expect_header<rp_access>(std::string_view) noexcept;
template void expect_header<rp_instance>(std::string_view) noexcept;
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
    const index_use use = index_use::for_lookup();
    const header_list<rp_instance>* const list = list_for_lookup<rp_instance>(use);
    if (!list)
        return std::nullopt;
    const auto* const own = list->by_name.find(hashed_name(header->name));
    if (!own || own->header != header)
        return std::nullopt;
    return own->previous;
}

std::optional<rp_template*> find_template_by_root(std::string_view root_name) noexcept {
    const index_use use = index_use::for_lookup();
    if (!use)
        return std::nullopt;
    if (!use->roots.reliable) {
        count_decline(decline_reason::shared_root_lost);
        return std::nullopt;
    }
    if (!use->made(use->roots.catch_up()))
        return std::nullopt;
    const root_entry* const named = use->roots.by_root.find(hashed_name(root_name));
    return named ? named->header : nullptr;
}

std::optional<bool> path_handled(std::string_view path) noexcept {
    const index_use use = index_use::for_lookup();
    if (!use)
        return std::nullopt;
    return use->paths.find(path) != nullptr;
}

void note_path(rp_read_file* entry) noexcept {
    const index_use use = index_use::for_upkeep();
    if (use && use->made(use->paths.insert(entry)))
        use->last_path = entry;
}

rp_read_file* last_path() noexcept {
    return state.indexes ? state.indexes->last_path : nullptr;
}

} // namespace rp::index
