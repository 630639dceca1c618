// SPDX-License-Identifier: Apache-2.0
// reposit_int.hpp: the C entry points for C++17 and later callers, header-only.
//
// - reposit_int::library starts the library and closes it at the end of its scope;
// - a call that fails throws reposit_int::error, which carries the entry point, its status
//   and the library's text for it; statuses that are not failures come back as values;
// - names are std::string_view; arrays travel as reposit_int::span (made from a std::vector,
//   a std::array, a C array, a std::span, a braced list or a pointer and a count) or as
//   std::vector;
// - the look-inside calls come back as vectors, strings and typed attribute values, and
//   reposit_int::scoped_lock holds the process lock for a sequence of calls.
// Nothing here changes what the entry points do; docs/api.md of the sources describes them.
// Like the C entry points, every function may be called from any thread at any time: each call
// is serialized by the library's process lock.
#ifndef REPOSIT_INT_HPP
#define REPOSIT_INT_HPP

#include "reposit_int.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace reposit_int {

// A contiguous run of T that a call reads (span<const T>) or fills (span<T>): a C++17 form of
// std::span, made from anything with data() and size().
template <class T> class span {
  public:
    constexpr span() noexcept = default;
    constexpr span(T* data, std::size_t size) noexcept : data_(data), size_(size) {}
    template <std::size_t N> constexpr span(T (&array)[N]) noexcept : data_(array), size_(N) {}
    template <class Container, class = std::enable_if_t<std::is_convertible_v<
                                   decltype(std::declval<Container&>().data()), T*>>>
    constexpr span(Container& container) noexcept(noexcept(container.data()))
        : data_(container.data()), size_(container.size()) {}
    template <class Container,
              class = std::enable_if_t<
                  std::is_const_v<T> &&
                  std::is_convertible_v<decltype(std::declval<const Container&>().data()), T*>>>
    constexpr span(const Container& container) noexcept(noexcept(container.data()))
        : data_(container.data()), size_(container.size()) {}
    // A braced list ({0.1, 0.2, 0.3}) for an array that a call reads. Its elements live until
    // the end of the full expression, so such a span serves as a call's argument only.
    template <class U = T, class = std::enable_if_t<std::is_const_v<U>>>
    constexpr span(std::initializer_list<std::remove_const_t<T>> list) noexcept
        : data_(std::data(list)), size_(list.size()) {}

    constexpr T* data() const noexcept { return data_; }
    constexpr std::size_t size() const noexcept { return size_; }
    constexpr bool empty() const noexcept { return size_ == 0; }
    constexpr T* begin() const noexcept { return data_; }
    constexpr T* end() const noexcept { return data_ + size_; }
    constexpr T& operator[](std::size_t i) const noexcept { return data_[i]; }

  private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

// The text of a status of an entry point of either family ("rp_read", "RPREAD"), or "status N"
// for one the entry point never returns.
inline std::string status_text(std::string_view entry_point, int status) {
    const char* const text = rp_status_text(std::string(entry_point).c_str(), status);
    return text ? std::string(text) : "status " + std::to_string(status);
}

// A call that failed: what() reads "rp_delete: no such instance (status 1)".
class error : public std::runtime_error {
  public:
    error(std::string_view entry_point, int status)
        : std::runtime_error(std::string(entry_point) + ": " + status_text(entry_point, status) +
                             " (status " + std::to_string(status) + ")"),
          entry_point_(entry_point), status_(status) {}

    const std::string& entry_point() const noexcept { return entry_point_; }
    int status() const noexcept { return status_; }

  private:
    std::string entry_point_;
    int status_;
};

// The version of the library that runs ("1.1.0"); RP_VERSION_STRING is that of the headers.
inline std::string_view version() noexcept {
    return rp_version();
}

namespace detail {

// A name as the C entry points take it: NUL-terminated, kept for the call.
class c_name {
  public:
    explicit c_name(std::string_view name) : text_(name) {}
    operator const char*() const noexcept { return text_.c_str(); }

  private:
    std::string text_;
};

inline void check(const char* entry_point, int status) {
    if (status != RP_STATUS_OK)
        throw error(entry_point, status);
}

// A count as the C entry points take it.
inline int count(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("reposit_int: an array longer than INT_MAX elements");
    return static_cast<int>(size);
}

} // namespace detail

// Starts the library and closes it (rp_close) when it goes out of scope. The library's cycle
// runs once per process, so one guard serves a whole program: make it first in main.
class library {
  public:
    // Without a message file: messages are dropped, statuses still tell every failure.
    library() noexcept {
        int status = 0;
        rp_initialize("", &status);
    }
    // With a message file, created anew. Throws error when it cannot be created; the library
    // is closed then, and does not start again in this process.
    explicit library(std::string_view message_file) {
        int status = 0;
        rp_initialize(detail::c_name(message_file), &status);
        if (status != RP_STATUS_OK) {
            rp_close();
            throw error("rp_initialize", status);
        }
    }
    ~library() { rp_close(); }
    library(const library&) = delete;
    library& operator=(const library&) = delete;
};

// Reads a definition file, found in the folder that the environment variable names. Returns
// RP_STATUS_OK, or RP_READ_REPORTED when some line was reported in the message file (the file
// was read, and kept what its lines allowed); throws error when the file could not be opened
// or read, or without memory.
inline int read(std::string_view directory_variable, std::string_view definition_file) {
    int status = 0;
    rp_read(detail::c_name(directory_variable), detail::c_name(definition_file), &status);
    if (status != RP_READ_REPORTED)
        detail::check("rp_read", status);
    return status;
}

// Writes the selected kinds to a new dump file.
inline void dump(std::string_view path, bool templates = true, bool accesses = true,
                 bool instances = true) {
    int status = 0;
    rp_dump(detail::c_name(path), templates, accesses, instances, &status);
    detail::check("rp_dump", status);
}

// ---- Saved files ------------------------------------------------------------------------

// Writes the instance, or every instance when `instance` is empty, to a saved file; a file of
// that name is replaced only once the new one is whole.
inline void save(std::string_view path, std::string_view instance = {}) {
    int status = 0;
    rp_save(detail::c_name(path), detail::c_name(instance), &status);
    detail::check("rp_save", status);
}

// Makes the instances of a saved file again, found as read() finds a definition file; all of
// them or, when it throws, none.
inline void restore(std::string_view directory_variable, std::string_view file) {
    int status = 0;
    rp_restore(detail::c_name(directory_variable), detail::c_name(file), &status);
    detail::check("rp_restore", status);
}

// ---- Instances --------------------------------------------------------------------------

// Creates an instance of a template; returns its root.
inline rp_object* new_instance(std::string_view instance, std::string_view template_name) {
    rp_object* root = nullptr;
    int status = 0;
    rp_new(detail::c_name(instance), detail::c_name(template_name), &root, &status);
    detail::check("rp_new", status);
    return root;
}

// The root of the instance, or null when there is none.
inline rp_object* find_instance(std::string_view instance) {
    rp_object* root = nullptr;
    int status = 0;
    rp_find(detail::c_name(instance), &root, &status);
    return root;
}

// Deletes the instance; its handles become invalid.
inline void delete_instance(std::string_view instance) {
    int status = 0;
    rp_delete(detail::c_name(instance), &status);
    detail::check("rp_delete", status);
}

// Adds an object of the kind under the parent; returns it.
inline rp_object* allocate(std::string_view instance, std::string_view kind, rp_object* parent) {
    rp_object* object = nullptr;
    int status = 0;
    rp_allocate(detail::c_name(instance), detail::c_name(kind), &parent, &object, &status);
    detail::check("rp_allocate", status);
    return object;
}

// Every object of the kind under the parent, in sibling order. They are children of the
// parent, so a first array as long as its children are many holds them all, and rp_query
// writes no message of an array too small; should it be, the array grows.
inline std::vector<rp_object*> query(std::string_view instance, std::string_view kind,
                                     rp_object* parent) {
    const detail::c_name instance_name(instance), kind_name(kind);
    int n_children = 0, children_status = 0;
    rp_children(RP_INSTANCE, instance_name, parent, 0, nullptr, &n_children, &children_status);
    std::vector<rp_object*> objects(static_cast<std::size_t>(n_children > 0 ? n_children : 1));
    for (;;) {
        int n_objects = 0, status = 0;
        rp_query(instance_name, kind_name, &parent, detail::count(objects.size()), objects.data(),
                 &n_objects, &status);
        if (status == RP_QUERY_ARRAY_FULL) {
            objects.resize(objects.size() * 2);
            continue;
        }
        detail::check("rp_query", status);
        objects.resize(static_cast<std::size_t>(n_objects));
        return objects;
    }
}

// ---- Data transfer through an access -------------------------------------------------------

// The lengths that the six arrays of a transfer must have.
struct sizes {
    int ints = 0, int_counts = 0, reals = 0, real_counts = 0, chars = 0, char_counts = 0;
};

// The values of one transfer, in the access's order: ints (Integer, Enum and Intarray elements)
// with int_counts (one per Intarray), reals (Real and Realarray elements) with real_counts,
// chars (the Strings back to back) with char_counts (one length per String).
struct values {
    std::vector<int> ints, int_counts;
    std::vector<double> reals;
    std::vector<int> real_counts;
    std::string chars;
    std::vector<int> char_counts;
};

inline sizes getsize(std::string_view instance, std::string_view access) {
    sizes s;
    int status = 0;
    rp_getsize(detail::c_name(instance), detail::c_name(access), &s.ints, &s.int_counts, &s.reals,
               &s.real_counts, &s.chars, &s.char_counts, &status);
    detail::check("rp_getsize", status);
    return s;
}

namespace detail {

// Calls rp_putdata or rp_getdata (the entry point) with the six arrays, each as its count and
// its data, and throws on a failed status.
template <class Entry, class Int, class Real, class Char>
void transfer(Entry entry, const char* entry_point, std::string_view instance,
              std::string_view access, span<Int> ints, span<Int> int_counts, span<Real> reals,
              span<Int> real_counts, span<Char> chars, span<Int> char_counts) {
    int status = 0;
    entry(c_name(instance), c_name(access), count(ints.size()), ints.data(),
          count(int_counts.size()), int_counts.data(), count(reals.size()), reals.data(),
          count(real_counts.size()), real_counts.data(), count(chars.size()), chars.data(),
          count(char_counts.size()), char_counts.data(), &status);
    check(entry_point, status);
}

} // namespace detail

// Stores the values into the attributes that the access selects.
inline void put(std::string_view instance, std::string_view access, span<const int> ints,
                span<const int> int_counts, span<const double> reals, span<const int> real_counts,
                std::string_view chars, span<const int> char_counts) {
    detail::transfer(rp_putdata, "rp_putdata", instance, access, ints, int_counts, reals,
                     real_counts, span<const char>(chars.data(), chars.size()), char_counts);
}

inline void put(std::string_view instance, std::string_view access, const values& v) {
    put(instance, access, v.ints, v.int_counts, v.reals, v.real_counts, v.chars, v.char_counts);
}

// Copies the selected values into the arrays, each filled first as rp_getdata fills it.
inline void get(std::string_view instance, std::string_view access, span<int> ints,
                span<int> int_counts, span<double> reals, span<int> real_counts, span<char> chars,
                span<int> char_counts) {
    detail::transfer(rp_getdata, "rp_getdata", instance, access, ints, int_counts, reals,
                     real_counts, chars, char_counts);
}

// Every value that the access selects, in arrays sized by getsize.
inline values get(std::string_view instance, std::string_view access) {
    const sizes s = getsize(instance, access);
    values v;
    v.ints.resize(static_cast<std::size_t>(s.ints));
    v.int_counts.resize(static_cast<std::size_t>(s.int_counts));
    v.reals.resize(static_cast<std::size_t>(s.reals));
    v.real_counts.resize(static_cast<std::size_t>(s.real_counts));
    v.chars.resize(static_cast<std::size_t>(s.chars));
    v.char_counts.resize(static_cast<std::size_t>(s.char_counts));
    get(instance, access, v.ints, v.int_counts, v.reals, v.real_counts, v.chars, v.char_counts);
    return v;
}

// ---- Threads -------------------------------------------------------------------------------

// Holds the process lock (rp_lock) from its construction to the end of its scope (rp_unlock),
// also when an exception leaves the scope, so that a sequence of calls runs with no other
// thread's call in between. It nests, and the calls made under it take the lock again without
// waiting. The lock belongs to the thread that took it, so a guard is neither copied nor moved.
class scoped_lock {
  public:
    scoped_lock() noexcept { rp_lock(); }
    ~scoped_lock() { rp_unlock(); }
    scoped_lock(const scoped_lock&) = delete;
    scoped_lock& operator=(const scoped_lock&) = delete;
};

// ---- Looking inside ------------------------------------------------------------------------

enum class definition_kind : int {
    template_ = RP_TEMPLATE,
    access = RP_ACCESS,
    instance = RP_INSTANCE
};

enum class attribute_type : int {
    integer = RP_TYPE_INTEGER,
    enum_ = RP_TYPE_ENUM,
    real = RP_TYPE_REAL,
    string = RP_TYPE_STRING,
    intarray = RP_TYPE_INTARRAY,
    realarray = RP_TYPE_REALARRAY
};

// A definition as rp_definition tells it.
struct definition {
    std::string name;          // spelled as it was defined
    std::string template_name; // the template it is bound to; empty for a template, and unbound
    rp_object* root = nullptr; // null for a definition without a root object
};

// An attribute with its value typed: int for an Integer or Enum, double for a Real,
// std::string for a String, std::vector<int> for an Intarray, std::vector<double> for a
// Realarray. An unset Integer, Enum or Real holds RP_MISSING_INT or RP_MISSING_REAL; a String
// or array that holds nothing is empty.
struct attribute {
    using value_type =
        std::variant<int, double, std::string, std::vector<int>, std::vector<double>>;
    std::string name;
    attribute_type type = attribute_type::integer;
    value_type value;
};

namespace detail {

inline int code(definition_kind kind) noexcept {
    return static_cast<int>(kind);
}

inline std::size_t length(int n) noexcept {
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Makes a look-inside call twice under the process lock: `call(status)` sizes its arrays by
// the counts the previous call told (none at first), then calls. So the first asks for the sizes
// with no room, where an array too small is the answer, not a failure, and the second fills
// arrays of those sizes, which nothing can have outgrown in between. Returns false, with no
// second call, when the first reports `absent`.
template <class Call> bool call_sized(const char* entry_point, Call call, int absent = -1) {
    const scoped_lock lock;
    int status = 0;
    call(&status);
    if (status == absent)
        return false;
    if (status != RP_INSPECT_ARRAY_FULL)
        check(entry_point, status);
    call(&status);
    check(entry_point, status);
    return true;
}

// Names stored back to back, cut at their lengths.
inline std::vector<std::string> split(std::string_view chars, const std::vector<int>& lengths) {
    std::vector<std::string> names;
    names.reserve(lengths.size());
    for (const int n : lengths) {
        const std::size_t cut = std::min(chars.size(), length(n));
        names.emplace_back(chars.substr(0, cut));
        chars.remove_prefix(cut);
    }
    return names;
}

// Fills the array of its type with the buffer of the attribute at `position`.
inline void attribute_data(definition_kind kind, const c_name& definition, rp_object* object,
                           int position, span<int> ints, span<double> reals, span<char> chars) {
    int n_elements = 0, status = 0;
    rp_attributedata(code(kind), definition, object, position, count(ints.size()), ints.data(),
                     count(reals.size()), reals.data(), count(chars.size()), chars.data(),
                     &n_elements, &status);
    check("rp_attributedata", status);
}

} // namespace detail

// The names of every definition of the kind, in the order they were made.
inline std::vector<std::string> definitions(definition_kind kind) {
    std::vector<int> lengths;
    std::string names;
    int n_definitions = 0, n_chars = 0;
    detail::call_sized("rp_definitions", [&](int* status) {
        lengths.resize(detail::length(n_definitions));
        names.resize(detail::length(n_chars));
        rp_definitions(detail::code(kind), n_definitions, lengths.data(), n_chars, names.data(),
                       &n_definitions, &n_chars, status);
    });
    return detail::split(names, lengths);
}

// The definition of the kind and name, or nothing when there is none.
inline std::optional<definition> find_definition(definition_kind kind, std::string_view name) {
    const detail::c_name c_name(name);
    definition found;
    std::vector<int> lengths(2);
    std::string names;
    const bool exists = detail::call_sized(
        "rp_definition",
        [&](int* status) {
            names.resize(detail::length(lengths[0]) + detail::length(lengths[1]));
            rp_definition(detail::code(kind), c_name, &found.root, detail::count(names.size()),
                          names.data(), lengths.data(), status);
        },
        RP_INSPECT_NO_SUCH_DEFINITION);
    if (!exists)
        return std::nullopt;
    std::vector<std::string> both = detail::split(names, lengths);
    found.name = std::move(both[0]);
    found.template_name = std::move(both[1]);
    return found;
}

// The name (the kind) of an object of the definition.
inline std::string object_name(definition_kind kind, std::string_view definition,
                               rp_object* object) {
    const detail::c_name c_definition(definition);
    std::string name;
    int length = 0;
    detail::call_sized("rp_objectname", [&](int* status) {
        name.resize(detail::length(length));
        rp_objectname(detail::code(kind), c_definition, object, length, name.data(), &length,
                      status);
    });
    return name;
}

// The children of an object of the definition, in sibling order.
inline std::vector<rp_object*> children(definition_kind kind, std::string_view definition,
                                        rp_object* object) {
    const detail::c_name c_definition(definition);
    std::vector<rp_object*> handles;
    int n_children = 0;
    detail::call_sized("rp_children", [&](int* status) {
        handles.resize(detail::length(n_children));
        rp_children(detail::code(kind), c_definition, object, n_children, handles.data(),
                    &n_children, status);
    });
    return handles;
}

// The attributes of an object of the definition, in order, each with its value; all read
// under one lock, so they are those of one moment.
inline std::vector<attribute> attributes(definition_kind kind, std::string_view definition,
                                         rp_object* object) {
    const detail::c_name c_definition(definition);
    const scoped_lock lock;
    std::vector<int> types, lengths;
    std::vector<double> values;
    std::string names;
    int n_attributes = 0, n_chars = 0;
    detail::call_sized("rp_attributes", [&](int* status) {
        const std::size_t n = detail::length(n_attributes);
        types.resize(n);
        values.resize(n);
        lengths.resize(n);
        names.resize(detail::length(n_chars));
        rp_attributes(detail::code(kind), c_definition, object, n_attributes, types.data(),
                      values.data(), lengths.data(), n_chars, names.data(), &n_attributes, &n_chars,
                      status);
    });

    const std::size_t n = types.size();
    std::vector<std::string> attribute_names = detail::split(names, lengths);
    std::vector<attribute> result(n);
    for (std::size_t i = 0; i < n; ++i) {
        attribute& a = result[i];
        a.name = std::move(attribute_names[i]);
        a.type = static_cast<attribute_type>(types[i]);
        // A String's or an array's value is its number of elements.
        const std::size_t elements = values[i] > 0 ? static_cast<std::size_t>(values[i]) : 0;
        const int position = static_cast<int>(i);
        switch (a.type) {
        case attribute_type::integer:
        case attribute_type::enum_:
            a.value = static_cast<int>(values[i]);
            break;
        case attribute_type::string: {
            std::string text(elements, '\0');
            detail::attribute_data(kind, c_definition, object, position, {}, {}, text);
            a.value = std::move(text);
            break;
        }
        case attribute_type::intarray: {
            std::vector<int> ints(elements);
            detail::attribute_data(kind, c_definition, object, position, ints, {}, {});
            a.value = std::move(ints);
            break;
        }
        case attribute_type::realarray: {
            std::vector<double> reals(elements);
            detail::attribute_data(kind, c_definition, object, position, {}, reals, {});
            a.value = std::move(reals);
            break;
        }
        default: // a Real, and a type this header does not know: the value as told
            a.value = values[i];
            break;
        }
    }
    return result;
}

} // namespace reposit_int

#endif // REPOSIT_INT_HPP
