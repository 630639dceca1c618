// SPDX-License-Identifier: Apache-2.0
// The outline of definition files: which definitions their header lines open, in file
// order, and which one is still open when the last file ends, as the definition model found
// them; the outline outlives the model and its texts.
#pragma once

#include "definition_model.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace reposit_tool {

struct definition_header {
    std::string kind; // "Template", "Access" or "Instance"
    std::string name; // as the header line spells it
    std::string path; // of the file, as shown in diagnostics
    long line = 0;
};

class definition_outline {
  public:
    // Takes the definitions the model made since the last call, and the one it leaves open.
    void follow(const definition_model& model);

    // Every definition opened, in file order.
    const std::vector<definition_header>& definitions() const { return definitions_; }

    // The definition that no end line has closed, or null.
    const definition_header* still_open() const {
        return open_ < definitions_.size() ? &definitions_[open_] : nullptr;
    }

    // Where definitions() has the definition of this kind and name, letter case aside, or none.
    std::size_t position_of(definition_kind kind, std::string_view name) const;

  private:
    std::vector<definition_header> definitions_;
    // The position of each name of a kind, with A to Z folded to lower case.
    std::array<std::unordered_map<std::string, std::size_t>, 3> positions_;
    std::size_t open_ = none;
};

// A to Z in lower case, every other byte as it is.
constexpr char folded_letter(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compared by the library's rule (docs/api.md), so that the outline and the library
// agree on which header names and paths are the same: the letters A to Z without regard to
// case, every other byte exactly.
constexpr bool same_name(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return folded_letter(x) == folded_letter(y);
           });
}

// The key under which names that same_name takes as equal are equal: A to Z in lower case.
std::string folded_name(std::string_view name);

} // namespace reposit_tool
