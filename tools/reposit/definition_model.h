// SPDX-License-Identifier: Apache-2.0
// What definition files define, where each line stands and what it refers to, found by
// following the reader's rules line by line: the tool's notes, its lint warnings and the
// language server all work from it. The library keeps its records to itself, so the tool
// keeps this model of its own.
#pragma once

#include "source_text.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace reposit_tool {

enum class definition_kind { template_, access, instance };

std::string_view kind_word(definition_kind kind); // "Template", "Access", "Instance"
// The kind that a header or end line's class token names, letter case aside.
std::optional<definition_kind> kind_named(std::string_view class_token);
std::string_view end_word(definition_kind kind); // "EndTemplate", ...
inline constexpr std::size_t none = static_cast<std::size_t>(-1);

// A line of a file: the file's index in the model and the library's line number.
struct location {
    std::size_t file = none;
    long line = 0;
    bool known() const { return file != none; }
};

struct model_attribute {
    std::string name; // as the reader keeps it, cut to 48 characters
    std::string type; // the type keyword as written
    location at;
    bool cut = false;               // the file spells the name longer than the reader keeps it
    std::size_t counterpart = none; // in an access or instance: the template object's attribute
};

struct model_object {
    std::string name; // as the reader keeps it
    location at, end; // the Object line and its EndObject; end unknown while open
    bool cut = false;
    std::size_t parent = none;
    std::vector<std::size_t> children;
    std::vector<model_attribute> attributes;
    std::size_t counterpart = none; // in an access or instance: the template's object
    // The first attribute of each name (folded_name), kept once the list is long, so that an
    // object of many attributes costs one lookup per attribute line.
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> attributes_by_name;

    // The first attribute named `name`, letter case aside, or none.
    std::size_t attribute_named(std::string_view name) const;
    void add_attribute(model_attribute attribute);
};

struct model_definition {
    definition_kind kind = definition_kind::template_;
    std::string name;
    location at, end;
    bool cut = false;
    std::vector<model_object> objects; // objects[0] is the root, when there is one
    std::size_t template_index = none; // an access's or instance's template, in definitions
    // The template's object of each name: the reader allows one per name in a template.
    std::unordered_map<std::string, std::size_t> objects_by_name;

    const model_object* root() const { return objects.empty() ? nullptr : &objects.front(); }
};

// What one line of a file is, for the editor: the definition and object it stands in and
// the entity it names.
struct line_role {
    std::size_t definition = none;      // the definition the line stands in, after the line
    std::size_t object = none;          // the innermost open object after the line
    std::size_t names_object = none;    // the object this Object line made (in `definition`)
    std::size_t names_attribute = none; // the attribute this line made, of `object`
    bool header = false;                // the line is the definition's header
};

// Something the tool has to say of a line. A note goes with the library's message `code`
// of line `about` and cites `at`; a lint warning (`code` 0) stands on its own.
struct finding {
    bool warning = false;
    int code = 0;
    location about;
    location at;
    long offset = -1; // the byte in the piece of `at` it points at; -1: the first token
    std::string text;
};

class definition_model {
  public:
    // Follows one file after the files before it, as the library reads them in one process.
    // The text is kept by the model.
    void follow(std::string shown_path, std::string text);

    const std::deque<source_file>& files() const { return files_; }
    const std::vector<model_definition>& definitions() const { return definitions_; }
    const std::vector<finding>& findings() const { return findings_; }
    // The roles of the lines of file `file`, by the library's line number less one.
    const std::vector<line_role>& roles(std::size_t file) const { return roles_[file]; }

    // The file of that path, or none.
    std::size_t file_named(std::string_view path) const;
    // The template whose root object has this name, or none.
    std::size_t template_with_root(std::string_view root_name) const;
    // The definition that no end line has closed, or none.
    std::size_t still_open() const;

  private:
    struct reader_state;
    void on_line(reader_state& s, std::size_t file, long line);

    std::deque<source_file> files_;
    std::vector<std::vector<line_role>> roles_;
    std::vector<model_definition> definitions_;
    std::vector<finding> findings_;
    std::unordered_map<std::string, std::size_t> by_name_[3];
    std::unordered_map<std::string, std::size_t> template_roots_;
    // The open kind outlives a file, as the library's does.
    int open_kind_ = -1;
};

// What a line does, told by its class token.
enum class line_class { blank, header, end, object, end_object, attribute, unknown };
line_class class_of(std::string_view class_token);

// Every keyword, and the attribute types among them, spelt as the format writes them.
std::span<const std::string_view> keywords();
std::span<const std::string_view> type_keywords();

// The nearest of `candidates` to `word` by edit distance, letter case aside, or empty when
// none is close enough to be a likely misspelling.
std::string_view nearest(std::string_view word, std::span<const std::string_view> candidates);

} // namespace reposit_tool
