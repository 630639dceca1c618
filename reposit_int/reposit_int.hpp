// SPDX-License-Identifier: Apache-2.0
// reposit_int.hpp: the C entry points for C++17 and later callers, header-only.
//
// - reposit_int::library starts the library and closes it at the end of its scope;
// - a call that fails throws reposit_int::error, which carries the entry point, its status
//   and the library's text for it; statuses that are not failures come back as values;
// - names are std::string_view; arrays travel as reposit_int::span (made from a std::vector,
//   a std::array, a C array, a std::span or a pointer and a count) or as std::vector.
// Nothing here changes what the entry points do; docs/api.md of the sources describes them.
// The library is single-threaded: one thread at a time, as with the C entry points.
#ifndef REPOSIT_INT_HPP
#define REPOSIT_INT_HPP

#include "reposit_int.h"

#include <climits>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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

} // namespace reposit_int

#endif // REPOSIT_INT_HPP
