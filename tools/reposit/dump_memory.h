// SPDX-License-Identifier: Apache-2.0
// The memory of each object of a dump and of its subtree, as the library charges it.
#pragma once

#include "dump_model.h"

#include <cstdint>
#include <vector>

namespace reposit_tool {

// Bytes by object, from what the dump shows (docs/dump.md): an object's own figure holds its
// record, its attributes and their values; its subtree's adds its descendants'. A value the
// dump shows as NULL counts nothing, so a buffer without elements is not seen.
class object_memory {
  public:
    explicit object_memory(const dump_model& model);

    std::int64_t own(std::uint32_t object) const { return before_[object + 1] - before_[object]; }
    std::int64_t subtree(const dump_object& o, std::uint32_t object) const {
        return before_[o.end] - before_[object];
    }

  private:
    std::vector<std::int64_t> before_; // the bytes of the objects before each, in preorder
};

} // namespace reposit_tool
