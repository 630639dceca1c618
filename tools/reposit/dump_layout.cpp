// The columns of the library's dump format, which the dump reader and writer share.
#include "dump_layout.h"

#include <string>

namespace reposit_tool {

namespace layout {

std::string end_line(definition_kind kind) {
    return "End" + std::string(kind_word(kind));
}

std::string memory_line_prefix(definition_kind kind, std::string_view name) {
    return std::string(memory_prefix) + std::string(kind_word(kind)) + " \"" + std::string(name) +
           "\" = ";
}

} // namespace layout

} // namespace reposit_tool
