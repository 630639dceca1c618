// SPDX-License-Identifier: Apache-2.0
// The language server's messages on a byte stream: a Content-Length header, an empty line
// and that many bytes of JSON.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

namespace reposit_tool {

// A header line longer than this is passed over in constant memory: no header the protocol
// knows comes near it.
inline constexpr std::size_t longest_header_line = 4096;
// A body announced longer than this is read past and refused: no document is that large.
inline constexpr std::size_t largest_body = std::size_t{256} << 20;

struct frame {
    enum class kind {
        body,     // `body` holds one message
        too_long, // a message longer than largest_body, or than memory holds, read past
        end,      // the stream ended (a message cut short by the end is no message)
    };
    kind what = kind::end;
    std::string body;
};

// The next message. Headers other than Content-Length, and a header whose value cannot be
// read, are passed over; the body grows as its bytes arrive, never to the announced length
// before they do.
frame read_message(std::istream& in);

// Writes one message and flushes it; false when the stream failed.
bool write_message(std::ostream& out, const std::string& body);

} // namespace reposit_tool
