// SPDX-License-Identifier: Apache-2.0
// The reading rows: rp_read of one file of N items, each a template, an access and an
// instance of two objects (narrow) or of two objects with ten more Reals each (wide), beside
// the plain pass over the same bytes that any reader must make, and beside its floor: that
// pass filling the file's records in one contiguous array; and the same pass taking them from
// the C heap a block at a time; and the narrow read beside a large held
// instance, against the same read without it.
#include "baselines.h"
#include "instance.h"
#include "model.h"
#include "suite.h"

#include "core/records.h"
#include "index/index_keys.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rp_bench {

namespace {

constexpr int wide_extra_reals = 10;

struct model_file {
    std::string name;
    std::vector<std::string> stems;
    std::size_t bytes = 0;
};

// A file of `items` triples under names no earlier run used. One triple's text is made once,
// cut where its stem stands, and each item's put together from those pieces around its own
// stem: at a million items the text is made in a fraction of the time the read takes.
model_file write_model_file(long items, int extra_reals) {
    model_file file{unique_name("R") + ".def", {}, 0};
    constexpr std::string_view mark = "\x01";
    const std::string shape = definition_triple_text(std::string(mark), extra_reals);
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0;;) {
        const std::size_t found = shape.find(mark, at);
        pieces.push_back(std::string_view(shape).substr(at, found - at));
        if (found == std::string::npos)
            break;
        at = found + mark.size();
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(items) * (shape.size() + 16 * pieces.size()));
    file.stems.reserve(static_cast<std::size_t>(items));
    for (long i = 0; i < items; ++i) {
        file.stems.push_back(unique_name("S"));
        text += pieces.front();
        for (std::size_t piece = 1; piece < pieces.size(); ++piece)
            text.append(file.stems.back()).append(pieces[piece]);
    }
    file.bytes = text.size();
    write_text(file.name, text);
    return file;
}

void read_items(benchmark::State& state, int extra_reals) {
    const long n = state.range(0);
    std::size_t bytes = 0;
    model_file file; // replaced, and the last one's stems freed, with the clock stopped
    for (auto _ : state) {
        state.PauseTiming();
        file = write_model_file(n, extra_reals);
        bytes += file.bytes;
        state.ResumeTiming();
        read_file(file.name);
        state.PauseTiming();
        for (const std::string& stem : file.stems)
            delete_instance(stem + "_i");
        std::remove(work_path(file.name).c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    per_item(state, n);
}

// The narrow read while a flat instance of N objects is held, which the indexes keep: a read
// that makes only small trees should not pay for the large tree's entries.
void read_items_beside_held(benchmark::State& state) {
    built_instance held = new_instance("Held");
    grow(held, shape::flat, state.range(0));
    read_items(state, 0);
    delete_instance(held.name);
}

// The heap work a line of a definition file makes its records do: a header with its counter
// cell and name copy, an object or attribute record, with a name copy in templates only (the
// objects and attributes of accesses and instances carry their template's strings).
enum class line_kind : unsigned char {
    none,
    template_header,
    definition_header,
    template_object,
    object,
    template_attribute,
    attribute,
};

// One line's records, whether they stay once the file is read (a template's and an access's
// do, until rp_close; the read rows delete their instances), and the length of its name (its
// second token), which its name copy holds with a terminator.
struct line_records {
    line_kind kind = line_kind::none;
    bool held = false;
    std::size_t name_size = 0;
};

// Cuts the next word of `line` from its front, with the spaces and tabs before it.
std::string_view cut_word(std::string_view& line) {
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    const std::string_view word = line.substr(0, line.find_first_of(" \t"));
    line.remove_prefix(word.size());
    return word;
}

std::vector<line_records> records_of_lines(std::string_view text) {
    std::vector<line_records> lines;
    bool in_template = false, held = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        const std::string_view word = cut_word(line);
        const bool header = word == "Template" || word == "Access" || word == "Instance";
        if (header) {
            in_template = word == "Template";
            held = word != "Instance";
        }
        line_kind kind = in_template ? line_kind::template_attribute : line_kind::attribute;
        if (word.empty() || word.starts_with("End"))
            kind = line_kind::none;
        else if (header)
            kind = in_template ? line_kind::template_header : line_kind::definition_header;
        else if (word == "Object")
            kind = in_template ? line_kind::template_object : line_kind::object;
        lines.push_back({kind, held, cut_word(line).size()});
        at = end + 1;
    }
    return lines;
}

// The blocks of one line's records, in the order they are made.
struct line_blocks {
    std::size_t record = 0; // the record's size; 0 when the line makes none
    bool counter = false;   // a counter cell follows it
    bool name_copy = false; // then a copy of the line's name
};

// Indexed by line_kind.
constexpr line_blocks blocks_by_kind[] = {
    {},                                   // none
    {sizeof(rp_template), true, true},    // template_header
    {sizeof(rp_access), true, true},      // definition_header (an access's or an instance's)
    {sizeof(rp_object), false, true},     // template_object
    {sizeof(rp_object), false, false},    // object
    {sizeof(rp_attribute), false, true},  // template_attribute
    {sizeof(rp_attribute), false, false}, // attribute
};
static_assert(sizeof(rp_access) == sizeof(rp_instance));

constexpr line_blocks blocks_of(line_kind kind) {
    return blocks_by_kind[static_cast<std::size_t>(kind)];
}

// Where the blocks of a reading's records come from: the C heap, one zero-filled block each,
// or one contiguous array, kept from reading to reading, that they are cut from in turn.
enum class record_memory { heap, contiguous };

// The zero-filled blocks of the records of one file read again and again, made line by line
// as a reader meets them and given back wiped: an instance's after each reading, the
// templates' and accesses' when these records go (as rp_close gives them back). The sizes of
// one reading's blocks are known from the lines before any is made. Cut from one array, every
// block of a reading is taken afresh from its start: no reading keeps its templates' records.
class file_records {
  public:
    file_records(std::vector<line_records> lines, record_memory memory)
        : lines_(std::move(lines)), memory_(memory) {
        std::size_t bytes = 0;
        for (const line_records& line : lines_) {
            const line_blocks blocks = blocks_of(line.kind);
            if (blocks.record == 0)
                continue;
            std::vector<std::size_t>& sizes = line.held ? held_sizes_ : passing_sizes_;
            sizes.push_back(blocks.record);
            if (blocks.counter)
                sizes.push_back(sizeof(std::int32_t));
            if (blocks.name_copy)
                sizes.push_back(line.name_size + 1);
        }
        for (const auto* sizes : {&held_sizes_, &passing_sizes_})
            for (const std::size_t size : *sizes)
                bytes += aligned(size);
        if (memory_ == record_memory::contiguous) {
            array_.assign(bytes, std::byte{0});
            return;
        }
        held_.reserve(held_sizes_.size());
        passing_.reserve(passing_sizes_.size());
    }
    file_records(const file_records&) = delete;
    file_records& operator=(const file_records&) = delete;
    ~file_records() {
        give_back(held_, held_sizes_);
        give_back(passing_, passing_sizes_);
    }

    // The blocks of the next line, whose name (its second token) is `name`.
    void make(std::string_view name) {
        const line_records& line = lines_[line_++];
        const line_blocks blocks = blocks_of(line.kind);
        if (blocks.record == 0)
            return;
        if (memory_ == record_memory::contiguous) {
            cut(blocks.record);
            if (blocks.counter)
                cut(sizeof(std::int32_t));
            if (blocks.name_copy)
                std::memcpy(cut(name.size() + 1), name.data(), name.size());
            return;
        }
        std::vector<void*>& kept = line.held ? held_ : passing_;
        kept.push_back(std::calloc(1, blocks.record));
        if (blocks.counter)
            kept.push_back(std::calloc(1, sizeof(std::int32_t)));
        if (blocks.name_copy) {
            auto* const copy = static_cast<char*>(std::calloc(1, name.size() + 1));
            std::memcpy(copy, name.data(), name.size());
            kept.push_back(copy);
        }
    }

    // Ends one reading of the file: its instances' blocks go, and the next reading finds room
    // for the addresses of its blocks, so that no timed pass moves them.
    void end_reading() {
        line_ = 0;
        if (memory_ == record_memory::contiguous) {
            free_wiped_kept(array_.data(), cut_);
            cut_ = 0;
            return;
        }
        give_back(passing_, passing_sizes_);
        const std::size_t per_reading = held_sizes_.size();
        if (held_.capacity() < held_.size() + per_reading)
            held_.reserve(std::max(2 * held_.capacity(), held_.size() + per_reading));
    }

  private:
    static constexpr std::size_t aligned(std::size_t bytes) { return (bytes + 7) / 8 * 8; }

    // The next zero-filled block of the array (zero since the last reading wiped it).
    void* cut(std::size_t bytes) {
        void* const block = array_.data() + cut_;
        cut_ += aligned(bytes);
        return block;
    }

    // Wipes the blocks of the array as a release would, keeping the array.
    static void free_wiped_kept(std::byte* bytes, std::size_t size) {
        std::memset(bytes, 0, size);
        benchmark::DoNotOptimize(bytes);
    }

    // Frees the blocks of whole readings, in the order they were made, one reading's sized as
    // `sizes` says.
    static void give_back(std::vector<void*>& kept, const std::vector<std::size_t>& sizes) {
        for (std::size_t at = 0; at < kept.size(); ++at)
            free_wiped(kept[at], sizes[at % sizes.size()]);
        kept.clear();
    }

    std::vector<line_records> lines_;
    record_memory memory_;
    std::vector<void*> held_, passing_;
    std::vector<std::size_t> held_sizes_, passing_sizes_; // one reading's blocks, in order
    std::vector<std::byte> array_;                        // the contiguous blocks
    std::size_t cut_ = 0;                                 // how much of it this reading took
    std::size_t line_ = 0;
};

// The file of the plain pass and the floor at one size, written once for both; the one of
// the size before goes.
const model_file& plain_file(long items, int extra_reals) {
    static struct {
        long items = 0;
        int extra_reals = 0;
        model_file file;
    } cached;
    if (cached.items != items || cached.extra_reals != extra_reals) {
        if (cached.items > 0)
            std::remove(work_path(cached.file.name).c_str());
        cached.file = write_model_file(items, extra_reals);
        cached.items = items;
        cached.extra_reals = extra_reals;
    }
    return cached.file;
}

// The plain pass over a file of N items; with `memory`, also the blocks of its records, made
// as the lines go by. They go with the clock stopped, as the read row's do. From the heap:
// the instances' after each pass, the templates' and accesses' once the row has run, so that
// each pass takes fresh memory for those as each read does. From the contiguous array: all
// after each pass, the array kept.
void plain_pass_over_items(benchmark::State& state, int extra_reals,
                           std::optional<record_memory> memory) {
    const bool heap_work = memory.has_value();
    const long n = state.range(0);
    const model_file& file = plain_file(n, extra_reals);
    const std::string path = work_path(file.name);
    std::string buffer;
    if (!plain_pass(path, buffer, [](std::string_view) {}))
        fail("cannot open " + path);
    file_records records(heap_work ? records_of_lines(buffer) : std::vector<line_records>{},
                         memory.value_or(record_memory::heap));
    for (auto _ : state) {
        if (!heap_work) {
            benchmark::DoNotOptimize(plain_pass(path, buffer, [](std::string_view) {}));
            continue;
        }
        benchmark::DoNotOptimize(
            plain_pass(path, buffer, [&](std::string_view name) { records.make(name); }));
        state.PauseTiming();
        records.end_reading();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(file.bytes * state.iterations()));
    per_item(state, n);
}

} // namespace

// At each size the plain pass and the floor run just before the read, which keeps its
// templates and accesses: so the floor's blocks come and go while the library holds only the
// smaller sizes' records.
void register_reading(long max_n) {
    for (const int extra : {0, wide_extra_reals}) {
        const std::string row = extra == 0 ? "read_narrow" : "read_wide";
        add_side_by_side(
            {{row + "_baseline",
              [=](benchmark::State& s) { plain_pass_over_items(s, extra, std::nullopt); }},
             {row + "_floor",
              [=](benchmark::State& s) {
                  plain_pass_over_items(s, extra, record_memory::contiguous);
              }},
             {row + "_heap",
              [=](benchmark::State& s) { plain_pass_over_items(s, extra, record_memory::heap); }},
             {row, [=](benchmark::State& s) { read_items(s, extra); }}},
            max_n);
    }
    add_side_by_side({{"read_beside_held_baseline", [](benchmark::State& s) { read_items(s, 0); }},
                      {"read_beside_held", read_items_beside_held}},
                     max_n);
}

} // namespace rp_bench
