// SPDX-License-Identifier: Apache-2.0
// What the readers of the reposit tool say about input they cannot read.
#pragma once

#include "dump_model.h"

#include <cstddef>
#include <optional>
#include <string>

namespace reposit_tool {

// The line (counted from 1) of the first thing that could not be read, and what it was.
struct read_failure {
    std::size_t line = 0;
    std::string message;
};

// A reader's first failure: what fails after it only follows from it.
class first_failure {
  public:
    // Always false, so that a reader can `return failures.set(...)`.
    bool set(std::size_t line, std::string message) {
        if (!failure_)
            failure_ = read_failure{line, std::move(message)};
        return false;
    }
    bool failed() const { return failure_.has_value(); }

    // Once the whole input was read, the objects are linked; otherwise the failure stands.
    std::optional<read_failure> finish(bool read, dump_model& model) {
        if (!read)
            return failure_;
        link_objects(model);
        return std::nullopt;
    }

  private:
    std::optional<read_failure> failure_;
};

} // namespace reposit_tool
