// SPDX-License-Identifier: Apache-2.0
// The message catalogue: every heading, tag and detail text the library writes.
#pragma once

#include "core/messages.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rp::catalogue {

// Which message argument fills a placeholder of a piece.
enum class text : std::uint8_t { none, file_name, subject, context };

// One formatted write: "%s" placeholders are filled by `first` then `second`, "%%" is "%".
struct piece {
    std::string_view format;
    text first = text::none;
    text second = text::none;
};

struct group {
    std::string_view routine;
    std::string_view heading; // printed with no arguments
    std::string_view tag;     // filled with the routine name and the code
    bool cites_line;          // writes the "Line %d of file" line first
};

struct entry {
    message code; // the number is written in messages.h alone
    const group* owner;
    std::array<piece, 3> pieces;
};

// The entry of `code`, or null for a code outside the catalogue.
const entry* find(std::uint32_t code) noexcept;

// All entries, sorted by code.
std::size_t size() noexcept;
const entry& at(std::size_t index) noexcept;

// The line-number line of the reading codes.
inline constexpr std::string_view line_format = "     Line %d of file \"%s\".\n";

} // namespace rp::catalogue
