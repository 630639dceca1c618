// What a reader of the reposit tool says about input it cannot read.
#pragma once

#include <cstddef>
#include <string>

namespace reposit_tool {

// The line (counted from 1) of the first thing that could not be read, and what it was.
struct read_failure {
    std::size_t line = 0;
    std::string message;
};

} // namespace reposit_tool
