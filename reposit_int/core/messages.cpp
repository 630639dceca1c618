// SPDX-License-Identifier: Apache-2.0
// Numbered diagnostics written to the message file.
#include "core/messages.h"

#include "core/catalogue.h"
#include "core/names.h"
#include "core/state.h"

#include <cstdio>

namespace rp {

namespace {

struct message_texts {
    std::string_view file_name, subject, context;

    std::string_view operator[](catalogue::text which) const noexcept {
        switch (which) {
        case catalogue::text::file_name:
            return file_name;
        case catalogue::text::subject:
            return subject;
        case catalogue::text::context:
            return context;
        default:
            return {};
        }
    }
};

void put(std::FILE* file, std::string_view text) noexcept {
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), file);
}

// One formatted write: "%%" prints "%", "%s" takes the next text, "%d" the number.
void write_formatted(std::FILE* file, std::string_view format, std::string_view first,
                     std::string_view second, long long number = 0) noexcept {
    const std::string_view texts[] = {first, second};
    std::size_t next_text = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size())
            continue;
        put(file, format.substr(start, i - start));
        const char directive = format[++i];
        if (directive == 's')
            put(file, next_text < 2 ? texts[next_text++] : std::string_view());
        else if (directive == 'd')
            std::fprintf(file, "%lld", number);
        else
            put(file, format.substr(i, 1));
        start = i + 1;
    }
    put(file, format.substr(start));
}

} // namespace

void rp_message(std::uint32_t code, std::uint32_t line, std::string_view file_name,
                std::string_view subject, std::string_view context) noexcept {
    std::FILE* const file = state.message_file;
    if (!file)
        return;
    const catalogue::entry* const entry = catalogue::find(code);
    if (!entry)
        return;
    const catalogue::group& group = *entry->owner;
    write_formatted(file, group.heading, {}, {});
    write_formatted(file, group.tag, group.routine, {}, code);
    if (group.cites_line)
        write_formatted(file, catalogue::line_format, as_name(file_name), {},
                        static_cast<std::int32_t>(line));
    const message_texts texts{as_name(file_name), as_name(subject), as_name(context)};
    for (const catalogue::piece& piece : entry->pieces)
        if (!piece.format.empty())
            write_formatted(file, piece.format, texts[piece.first], texts[piece.second]);
    // Handed to the system once complete, so a host that crashes later still leaves every
    // message written so far in the file. A failing flush, like a failing write, is ignored.
    std::fflush(file);
}

} // namespace rp
