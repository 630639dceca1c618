// SPDX-License-Identifier: Apache-2.0
// The tool's checker model against the library's reader: both follow the same definition
// files, the reader's golden cases and the reader fuzzer's corpus, input by input. They must
// make the same definitions, with the same objects and attributes, and every note the model
// attaches to a message of the library must stand on a line where the library wrote that
// message; where the model notes a message whenever it arises, the library writes no such
// message without it.
#include "reposit_int/reposit_int.h"

#include "core/attribute_types.h"
#include "core/names.h"
#include "core/state.h"
#include "core/test_hooks.h"
#include "core/walk.h"
#include "definition_model.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr const char* directory_variable = "RP_MODEL_DIFFERENTIAL_DIR";

// A message of the library, or a note of the model, by file, line and code.
struct cited {
    std::size_t file;
    long line;
    int code;
    auto operator<=>(const cited&) const = default;
};

// The codes whose message the model notes every time the library writes it: a repeated
// definition, template root, object or attribute; a second root; an object under the wrong
// parent; an attribute its template object lacks.
const std::set<int> always_noted = {19, 20, 21, 22, 23, 26, 27};

std::string lower(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        c = static_cast<char>(rp::fold_letter(c));
    return folded;
}

// One object with everything below it, letter case aside: its attributes in order and its
// children, in order except in an instance, where the library groups them by kind.
struct shape {
    std::string name;
    std::vector<std::string> attributes; // name and type keyword
    std::vector<shape> children;

    std::string text(bool sorted) const {
        std::vector<std::string> below;
        for (const shape& child : children)
            below.push_back(child.text(sorted));
        if (sorted)
            std::sort(below.begin(), below.end());
        std::string out = lower(name) + "[";
        for (const std::string& a : attributes)
            out += a + ";";
        out += "](";
        for (const std::string& b : below)
            out += b + ",";
        return out + ")";
    }
};

shape library_shape(const rp_object* object) {
    shape s{object->name, {}, {}};
    for (const rp_attribute* a = object->attributes; a; a = a->next)
        s.attributes.push_back(lower(a->name) + " " +
                               lower(rp::type_of(static_cast<rp::attr_type>(a->type)).keyword));
    for (const rp_object* c = object->first_child; c; c = c->next_sibling)
        s.children.push_back(library_shape(c));
    return s;
}

shape model_shape(const reposit_tool::model_definition& d, std::size_t index) {
    const reposit_tool::model_object& o = d.objects[index];
    shape s{o.name, {}, {}};
    for (const reposit_tool::model_attribute& a : o.attributes)
        s.attributes.push_back(lower(a.name) + " " + lower(a.type));
    for (std::size_t child : o.children)
        s.children.push_back(model_shape(d, child));
    return s;
}

// Every definition, one line each: kind, name, the template it is bound to and its tree.
template <class Header>
void list_library(std::vector<std::string>& out, const char* kind, const Header* head) {
    for (const Header* h = head; h; h = h->next) {
        std::string line = std::string(kind) + " " + lower(h->name);
        if constexpr (!std::is_same_v<Header, rp_template>)
            line += " of " + (h->templ ? lower(h->templ->name) : std::string("-"));
        line += " " + (h->root ? library_shape(h->root).text(std::is_same_v<Header, rp_instance>)
                               : std::string("-"));
        out.push_back(line);
    }
}

std::vector<std::string> library_definitions() {
    std::vector<std::string> out;
    list_library(out, "Template", rp::state.templates);
    list_library(out, "Access", rp::state.accesses);
    list_library(out, "Instance", rp::state.instances);
    return out;
}

std::vector<std::string> model_definitions(const reposit_tool::definition_model& model) {
    std::vector<std::string> out;
    for (const auto kind :
         {reposit_tool::definition_kind::template_, reposit_tool::definition_kind::access,
          reposit_tool::definition_kind::instance})
        for (const reposit_tool::model_definition& d : model.definitions()) {
            if (d.kind != kind)
                continue;
            std::string line = std::string(reposit_tool::kind_word(kind)) + " " + lower(d.name);
            if (kind != reposit_tool::definition_kind::template_)
                line += " of " + (d.template_index == reposit_tool::none
                                      ? std::string("-")
                                      : lower(model.definitions()[d.template_index].name));
            line +=
                " " + (d.root()
                           ? model_shape(d, 0).text(kind == reposit_tool::definition_kind::instance)
                           : std::string("-"));
            out.push_back(line);
        }
    return out;
}

// The messages of one file the library read: each cites its routine and code, and the line
// when it has one ("Line 13 of file ...").
void library_messages(const std::string& text, std::size_t file, std::multiset<cited>& out) {
    static const std::regex tag(R"(\(rp_read\.(\d+)\))");
    static const std::regex line_of(R"(^\s*Line (\d+) of file)");
    std::istringstream lines(text);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (!std::regex_search(line, m, tag))
            continue;
        const int code = std::stoi(m[1]);
        long cited_line = 0;
        std::string next;
        const std::streampos at = lines.tellg();
        if (std::getline(lines, next) && std::regex_search(next, m, line_of))
            cited_line = std::stol(m[1]);
        else
            lines.seekg(at);
        out.insert({file, cited_line, code});
    }
}

// What the library reads of a file's bytes. It opens definition files in text mode, and on
// Windows text mode ends a file at its first 0x1A byte; the model is given what the reader gets.
std::string as_the_library_reads(const std::string& bytes) {
#ifdef _WIN32
    return bytes.substr(0, bytes.find('\x1a'));
#else
    return bytes;
#endif
}

// One input: files read in turn by both, in a library cycle of its own.
struct outcome {
    std::vector<std::string> library, model;
    std::multiset<cited> messages;
    std::set<cited> notes;
};

outcome follow(const std::vector<std::string>& files) {
    outcome o;
    reposit_tool::definition_model model;
    rp::test_hooks::restart_cycle();
    for (std::size_t n = 0; n < files.size(); ++n) {
        const std::string name = "f" + std::to_string(n) + ".def";
        const std::string messages = rp_test::scratch_path("model_differential.messages");
        int status = 0;
        rp_initialize(messages.c_str(), &status); // a second one keeps the first file
        rp_test::write_file(rp_test::scratch_path(name), files[n]);
        const std::size_t before = rp_test::read_text(messages).size();
        rp_read(directory_variable, name.c_str(), &status);
        library_messages(rp_test::read_text(messages).substr(before), n, o.messages);
        model.follow(name, as_the_library_reads(files[n]));
    }
    o.library = library_definitions();
    o.model = model_definitions(model);
    for (const reposit_tool::finding& f : model.findings())
        if (!f.warning && f.code != 0)
            o.notes.insert({f.about.file, f.about.line, f.code});
    rp_close();
    return o;
}

// What of `o` disagrees, one line each; empty when the two agree.
std::vector<std::string> disagreements(const outcome& o) {
    std::vector<std::string> found;
    if (o.library != o.model) {
        std::string text = "definitions differ:\n  library:";
        for (const std::string& d : o.library)
            text += "\n    " + d;
        text += "\n  model:";
        for (const std::string& d : o.model)
            text += "\n    " + d;
        found.push_back(text);
    }
    const auto where = [](const cited& c) {
        return "file " + std::to_string(c.file) + " line " + std::to_string(c.line) + " code " +
               std::to_string(c.code);
    };
    for (const cited& note : o.notes)
        if (!o.messages.contains(note))
            found.push_back("a note without its message: " + where(note));
    for (const cited& message : o.messages)
        if (always_noted.contains(message.code) && !o.notes.contains(message))
            found.push_back("a message without its note: " + where(message));
    return found;
}

// The files of one corpus input: a fuzz input is cut apart at "%%%%" lines, as the reader
// fuzzer reads it.
std::vector<std::string> files_of(const std::string& input) {
    constexpr std::string_view marker = "%%%%\n";
    std::vector<std::string> files;
    std::string_view rest = input;
    for (int n = 0; n < 16; ++n) {
        const std::size_t at = rest.find(marker);
        files.emplace_back(rest.substr(0, at));
        if (at == std::string_view::npos)
            break;
        rest.remove_prefix(at + marker.size());
    }
    return files;
}

void follow_corpus(const fs::path& folder, const std::string& extension) {
    rp_test::set_env(directory_variable, rp_test::scratch_dir().c_str());
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && (extension.empty() || e.path().extension() == extension))
            inputs.push_back(e.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << folder;
    int with_messages = 0;
    for (const fs::path& input : inputs) {
        const outcome o = follow(files_of(rp_test::read_file(input.string())));
        with_messages += o.messages.empty() ? 0 : 1;
        for (const std::string& d : disagreements(o))
            ADD_FAILURE() << input.filename().string() << ": " << d;
    }
    EXPECT_GT(with_messages, 0) << "the corpus reaches the reader's messages";
}

TEST(ModelDifferential, AgreesWithTheReaderOnItsGoldenCases) {
    follow_corpus(fs::path(RP_TEST_DATA_DIR) / "reader" / "cases", ".def");
}

TEST(ModelDifferential, AgreesWithTheReaderOnTheFuzzCorpus) {
    follow_corpus(fs::path(RP_FUZZ_CORPUS_DIR) / "reader", "");
}

} // namespace
