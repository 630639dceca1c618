// SPDX-License-Identifier: Apache-2.0
// What an editor asks of a definition file, answered from the model: what stands at a
// place, where it is defined, what may be written there, the file's outline and its folds.
// Places are physical lines from 1 and byte columns from 0.
#pragma once

#include "definition_model.h"

#include <optional>
#include <string>
#include <vector>

namespace reposit_tool {

struct text_span {
    long line = 1, column = 0, end_line = 1, end_column = 0;
};

struct file_span {
    std::size_t file = none;
    text_span span;
};

enum class text_format { markdown, plain };

// An attribute's type and object path; an object's, with the template's definition; in
// Markdown or plain text.
std::optional<std::string> hover_at(const definition_model& model, std::size_t file, long line,
                                    long column, text_format format);

// The template's line for an access's or instance's object or attribute, and the template of
// an access's or instance's header.
std::optional<file_span> definition_at(const definition_model& model, std::size_t file, long line,
                                       long column);

enum class completion_kind { keyword, object, attribute };

struct completion {
    std::string label;
    std::string insert; // the text that replaces the word at the place
    std::string detail;
    completion_kind kind = completion_kind::keyword;
};

// The keywords that may start the line where a line starts (the headers outside a
// definition, Object before its root, its end after the root, the types, Object and
// EndObject inside an object); in an access or instance, the template's objects and
// attributes at that level, as whole lines where a line starts and as names after a keyword.
std::vector<completion> completions_at(const definition_model& model, std::size_t file, long line,
                                       long column);

enum class symbol_kind { template_, access, instance, object, attribute };

struct symbol {
    std::string name, detail;
    symbol_kind kind = symbol_kind::object;
    text_span range, selection;
    std::vector<symbol> children;
};

// Each definition of the file with its object tree.
std::vector<symbol> symbols_of(const definition_model& model, std::size_t file);

// First and last physical line of each definition and object that ends in the file.
struct fold {
    long first, last;
};
std::vector<fold> folds_of(const definition_model& model, std::size_t file);

} // namespace reposit_tool
