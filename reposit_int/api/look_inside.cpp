// SPDX-License-Identifier: Apache-2.0
// Looking inside: the definitions of each kind, and an object's name, children, attributes and
// buffers, for callers that show or check what the repository holds, and whether the side
// indexes are in use. Nothing is changed.
#include "reposit_int/reposit_int.h"

#include "core/attribute_types.h"
#include "core/call_guard.h"
#include "core/lookup.h"
#include "core/names.h"
#include "core/state.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

namespace {

// The statuses of the look-inside entry points.
enum class inspect_status : int {
    ok = RP_STATUS_OK,
    no_such_kind = RP_INSPECT_NO_SUCH_KIND,
    no_such_definition = RP_INSPECT_NO_SUCH_DEFINITION,
    bad_object = RP_INSPECT_BAD_OBJECT,
    no_such_attribute = RP_INSPECT_NO_SUCH_ATTRIBUTE,
    arrays_too_small = RP_INSPECT_ARRAY_FULL,
};

void report(int* status, inspect_status code) noexcept {
    *status = static_cast<int>(code);
}

// A caller's array of `capacity` entries; a negative capacity holds nothing, and so does a
// null array, whatever its capacity: it has no room and is never written.
template <class T> std::span<T> caller_array(T* entries, int capacity) noexcept {
    return entries && capacity > 0 ? std::span<T>(entries, static_cast<std::size_t>(capacity))
                                   : std::span<T>();
}

// Names handed out back to back, without terminators, with one length entry per name. Every
// name that has a length entry gets its full length there; its characters are stored while
// they fit whole and every name before it was stored, so what is stored is a prefix of the
// list. The totals count every name.
class name_list {
  public:
    name_list(int capacity, int* lengths, int n_chars, char* chars) noexcept
        : lengths_(caller_array(lengths, capacity)), chars_(caller_array(chars, n_chars)) {}

    void add(std::string_view name) noexcept {
        const bool has_entry = count_ < lengths_.size();
        if (has_entry)
            lengths_[count_] = static_cast<int>(name.size());
        if (has_entry && stored_ == count_ && name.size() <= chars_.size() - stored_chars_) {
            if (!name.empty())
                std::memcpy(chars_.data() + stored_chars_, name.data(), name.size());
            stored_chars_ += name.size();
            ++stored_;
        }
        ++count_;
        total_chars_ += name.size();
    }

    int count() const noexcept { return static_cast<int>(count_); }
    int total_chars() const noexcept { return static_cast<int>(total_chars_); }
    bool complete() const noexcept { return stored_ == count_; }

  private:
    std::span<int> lengths_;
    std::span<char> chars_;
    std::size_t count_ = 0, stored_ = 0;
    std::size_t total_chars_ = 0, stored_chars_ = 0;
};

// One definition as the look-inside calls see it, whatever its kind.
struct definition {
    const char* name;
    rp_object* root;
    const rp_template* templ; // the template it is bound to; null for a template
};

definition view(const rp_template& t) noexcept {
    return {t.name, t.root, nullptr};
}
definition view(const rp_access& a) noexcept {
    return {a.name, a.root, a.templ};
}
definition view(const rp_instance& i) noexcept {
    return {i.name, i.root, i.templ};
}

bool known_kind(int kind) noexcept {
    return kind == RP_TEMPLATE || kind == RP_ACCESS || kind == RP_INSTANCE;
}

// Calls `visit` with each definition of the kind, in list order.
template <class Visit> void each_definition(int kind, Visit&& visit) noexcept {
    const auto walk = [&](const auto* header) {
        for (; header; header = header->next)
            visit(view(*header));
    };
    if (kind == RP_TEMPLATE)
        walk(rp::state.templates);
    else if (kind == RP_ACCESS)
        walk(rp::state.accesses);
    else if (kind == RP_INSTANCE)
        walk(rp::state.instances);
}

// The definition of the kind with that name; when there is none, the status says why.
struct found_definition {
    inspect_status status;
    definition def;
};

found_definition find_definition(int kind, const char* name) noexcept {
    if (!known_kind(kind))
        return {inspect_status::no_such_kind, {}};
    const std::string_view wanted = rp::as_name(name);
    const auto found = [](const auto* header) {
        return header ? found_definition{inspect_status::ok, view(*header)}
                      : found_definition{inspect_status::no_such_definition, {}};
    };
    if (kind == RP_TEMPLATE)
        return found(rp::find_template(wanted));
    if (kind == RP_ACCESS)
        return found(rp::find_access(wanted));
    return found(rp::find_instance(wanted));
}

// The object behind `handle` once it is known to be a live object of the named definition:
// the handle is compared with the definition's objects before anything is read through it.
struct found_object {
    inspect_status status;
    const rp_object* object;
};

found_object find_object(int kind, const char* definition_name, const rp_object* handle) noexcept {
    const found_definition found = find_definition(kind, definition_name);
    if (found.status != inspect_status::ok)
        return {found.status, nullptr};
    if (!handle || !rp::holds_object(found.def.root, handle) || handle->tag != rp::object_tag)
        return {inspect_status::bad_object, nullptr};
    return {inspect_status::ok, handle};
}

const rp_attribute* attribute_at(const rp_object& object, int position) noexcept {
    const rp_attribute* attribute = position >= 0 ? object.attributes : nullptr;
    for (int i = 0; attribute && i < position; ++i)
        attribute = attribute->next;
    return attribute;
}

// How many elements a String, Intarray or Realarray buffer holds; 0 for every other type and
// for a buffer that holds nothing.
int buffer_elements(const rp_attribute& attribute) noexcept {
    const rp::attribute_type* const type = rp::type_of(attribute.type);
    if (!type || !type->owns_buffer() || !attribute.data || !(attribute.value > 0))
        return 0;
    return static_cast<int>(attribute.value);
}

// Copies as many elements as fit; false when some did not.
template <class T> bool copy_elements(const void* data, int count, std::span<T> into) noexcept {
    const auto n = std::min(static_cast<std::size_t>(count), into.size());
    if (n > 0)
        std::memcpy(into.data(), data, n * sizeof(T));
    return n == static_cast<std::size_t>(count);
}

} // namespace

extern "C" {

void rp_definitions(int kind, int capacity, int* name_lengths, int n_chars, char* names,
                    int* n_definitions, int* n_name_chars, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    name_list list(capacity, name_lengths, n_chars, names);
    each_definition(kind, [&](const definition& def) { list.add(rp::as_name(def.name)); });
    *n_definitions = list.count();
    *n_name_chars = list.total_chars();
    if (!known_kind(kind))
        report(status, inspect_status::no_such_kind);
    else if (!list.complete())
        report(status, inspect_status::arrays_too_small);
}

void rp_definition(int kind, const char* name, rp_object** root, int n_chars, char* names,
                   int* name_lengths, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    *root = nullptr;
    name_list list(2, name_lengths, n_chars, names);
    const found_definition found = find_definition(kind, name);
    if (found.status != inspect_status::ok) {
        list.add({});
        list.add({});
        report(status, found.status);
        return;
    }
    *root = found.def.root;
    list.add(rp::as_name(found.def.name));
    list.add(found.def.templ ? rp::as_name(found.def.templ->name) : std::string_view());
    if (!list.complete())
        report(status, inspect_status::arrays_too_small);
}

void rp_objectname(int kind, const char* definition_name, rp_object* object, int n_chars,
                   char* name, int* length, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    name_list list(1, length, n_chars, name);
    const found_object found = find_object(kind, definition_name, object);
    if (found.status != inspect_status::ok) {
        list.add({});
        report(status, found.status);
        return;
    }
    list.add(rp::as_name(found.object->name));
    if (!list.complete())
        report(status, inspect_status::arrays_too_small);
}

void rp_children(int kind, const char* definition_name, rp_object* object, int capacity,
                 rp_object** children, int* n_children, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    *n_children = 0;
    const found_object found = find_object(kind, definition_name, object);
    if (found.status != inspect_status::ok) {
        report(status, found.status);
        return;
    }
    const std::span<rp_object*> into = caller_array(children, capacity);
    int count = 0;
    for (rp_object* child = found.object->first_child; child; child = child->next_sibling, ++count)
        if (static_cast<std::size_t>(count) < into.size())
            into[static_cast<std::size_t>(count)] = child;
    *n_children = count;
    if (static_cast<std::size_t>(count) > into.size())
        report(status, inspect_status::arrays_too_small);
}

void rp_attributes(int kind, const char* definition_name, rp_object* object, int capacity,
                   int* types, double* values, int* name_lengths, int n_chars, char* names,
                   int* n_attributes, int* n_name_chars, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    name_list list(capacity, name_lengths, n_chars, names);
    const found_object found = find_object(kind, definition_name, object);
    // Each array is filled as far as its own room goes: a null one has none, whatever the
    // capacity says, and is never written.
    const std::span<int> type_slots = caller_array(types, capacity);
    const std::span<double> value_slots = caller_array(values, capacity);
    if (found.status == inspect_status::ok) {
        for (const rp_attribute* a = found.object->attributes; a; a = a->next) {
            const auto at = static_cast<std::size_t>(list.count());
            if (at < type_slots.size())
                type_slots[at] = a->type;
            if (at < value_slots.size())
                value_slots[at] = a->value;
            list.add(rp::as_name(a->name));
        }
    }
    *n_attributes = list.count();
    *n_name_chars = list.total_chars();
    const auto fits = [&](std::size_t room) {
        return static_cast<std::size_t>(list.count()) <= room;
    };
    if (found.status != inspect_status::ok)
        report(status, found.status);
    else if (!list.complete() || !fits(type_slots.size()) || !fits(value_slots.size()))
        report(status, inspect_status::arrays_too_small);
}

void rp_attributedata(int kind, const char* definition_name, rp_object* object, int position,
                      int n_ints, int* ints, int n_reals, double* reals, int n_chars, char* chars,
                      int* n_elements, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    *n_elements = 0;
    const found_object found = find_object(kind, definition_name, object);
    if (found.status != inspect_status::ok) {
        report(status, found.status);
        return;
    }
    const rp_attribute* const attribute = attribute_at(*found.object, position);
    if (!attribute) {
        report(status, inspect_status::no_such_attribute);
        return;
    }
    const int count = buffer_elements(*attribute);
    *n_elements = count;
    if (count == 0)
        return;
    bool whole = false;
    switch (rp::type_of(attribute->type)->travels_in) {
    case rp::value_array::ints:
        whole = copy_elements(attribute->data, count, caller_array(ints, n_ints));
        break;
    case rp::value_array::reals:
        whole = copy_elements(attribute->data, count, caller_array(reals, n_reals));
        break;
    case rp::value_array::chars:
        whole = copy_elements(attribute->data, count, caller_array(chars, n_chars));
        break;
    }
    if (!whole)
        report(status, inspect_status::arrays_too_small);
}

void rp_indexes(int* in_use, int* dropped, int* rebuilt, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    const auto counted = [](long long n) {
        return static_cast<int>(std::min<long long>(n, std::numeric_limits<int>::max()));
    };
    *in_use = rp::indexes_in_use(rp::state) ? 1 : 0;
    *dropped = counted(rp::state.index_losses);
    *rebuilt = counted(rp::state.index_rebuilds);
}

} // extern "C"
