// SPDX-License-Identifier: Apache-2.0
// The least work of an allocation and of a transfer, shared by their baselines and by the rows
// whose baseline is made of them.
#pragma once

#include "model.h"

#include "core/records.h"
#include "index/index_keys.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rp_bench {

inline constexpr std::size_t object_bytes = 48;    // an object record
inline constexpr std::size_t attribute_bytes = 40; // an attribute record

// Wipes `bytes` bytes of `block` in a way the optimiser keeps, then frees it.
void free_wiped(void* block, std::size_t bytes);

// The heap work of one object as rp_allocate does it: its record and each of its `attributes`
// attribute records, zero-filled; they carry their template's name strings, so no name is
// copied. The records go to `kept`, the object's first.
void make_object(std::vector<void*>& kept, int attributes);
// make_object of each object of an instance of `objects` objects below its root in `form`.
void make_objects(std::vector<void*>& kept, shape form, long objects);

// Where a baseline keeps a value: the value field and the buffer link of an attribute record.
struct value_record {
    double value;
    void* data;
};

// The heap records of Items as the instance holds them: the object record and its four
// attribute records (ival, rval, iarr, rarr), each obtained on its own, with the records that
// hold the two values of each Item picked out. Wiped as they are freed.
struct records {
    std::vector<void*> blocks;           // every record, to free
    std::vector<value_record*> integers; // ival, or iarr with its buffer
    std::vector<value_record*> reals;    // rval, or rarr with its buffer

    // `count` Items made for the transfer baselines, their values in scalars or in arrays.
    records(long count, bool arrays);
    // The Items make_objects made of the flat shape, their values in scalars.
    explicit records(std::vector<void*> items);
    records(const records&) = delete;
    records& operator=(const records&) = delete;
    ~records();

  private:
    void pick_values(bool arrays);
};

// Copies the values into their records (a new buffer for each array, as storing replaces it)
// or out of them, in one plain loop over the records.
void copy_values(records& store, std::vector<int>& ints, std::vector<double>& reals, bool arrays,
                 bool storing);

// Reads the file whole, splits it into lines and the lines into tokens, hashes each token as
// the indexes hash names, and gives each line's second token (empty when it has none) to
// `line_done`; the sum of the hashes, or none when the file cannot be opened.
template <class LineDone>
std::optional<std::uint64_t> plain_pass(const std::string& path, std::string& buffer,
                                        LineDone&& line_done) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::fseek(file, 0, SEEK_END);
    buffer.resize(static_cast<std::size_t>(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    buffer.resize(std::fread(buffer.data(), 1, buffer.size(), file));
    std::fclose(file);
    std::uint64_t sum = 0;
    const char* c = buffer.data();
    const char* const end = c + buffer.size();
    while (c != end) {
        std::string_view name;
        int tokens = 0;
        while (c != end && *c != '\n') {
            while (c != end && (*c == ' ' || *c == '\t'))
                ++c;
            const char* const token = c;
            while (c != end && *c != ' ' && *c != '\t' && *c != '\n')
                ++c;
            if (c != token) {
                const std::string_view text(token, static_cast<std::size_t>(c - token));
                sum += rp::index::name_hash(text);
                if (++tokens == 2)
                    name = text;
            }
        }
        line_done(name);
        if (c != end)
            ++c;
    }
    return sum;
}

// The plain pass over each of `paths`, nothing kept: what any command that reads its files
// must do (the baseline of the tool's rows, run in a process of its own). False when a file
// cannot be read.
bool plain_pass_over(const std::vector<std::string>& paths);

// The floor of the model's rows: N Items' records (an object record and its four attribute
// records, as rp_allocate makes them) in one contiguous array kept from pass to pass. A pass
// zero-fills them, links and fills them as the constructors would, stores an Integer and a
// Real in each, reads them back and wipes them: what the records of the job cost with no
// heap at all, so nothing the library does with them can cost less.
class contiguous_items {
  public:
    explicit contiguous_items(long items);
    // One pass storing `ints` and `reals` (one of each per Item) and reading them back into
    // `ints_out` and `reals_out`.
    void pass(const std::vector<int>& ints, const std::vector<double>& reals,
              std::vector<int>& ints_out, std::vector<double>& reals_out);

  private:
    struct item {
        rp_object object;
        rp_attribute attributes[4];
    };
    std::vector<item> items_;
};

} // namespace rp_bench
