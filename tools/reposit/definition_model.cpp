// SPDX-License-Identifier: Apache-2.0
// The model of definition files, built by following the reader's rules line by line.
#include "definition_model.h"

#include "outline.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace reposit_tool {

namespace {

// Builds a model of definition files by replaying the reader's rules on their text, and collects
// findings that explain or warn about what the reader does. `follow` stores one file and passes
// its pieces in order to `on_line`, which classifies the first token and moves a per-file
// `reader_state` along while it adds definitions, objects, attributes and line roles. Definitions,
// the name maps and the open kind outlive a file, so files must be followed in the order the
// library reads them. Links between definitions, objects and attributes are indexes, with `none`
// for no link, and names are looked up by their folded form.
constexpr std::array<std::string_view, 3> header_words{"Template", "Access", "Instance"};
// The position in this table and in `header_words` is the number of the definition kind:
// `kind_word` and `end_word` index them with the enum's value and `kind_named` casts the position
// back. The two tables and the enum must keep the same order.
constexpr std::array<std::string_view, 3> end_words{"EndTemplate", "EndAccess", "EndInstance"};
constexpr std::array<std::string_view, 6> type_words{"Integer", "Enum",     "Real",
                                                     "String",  "Intarray", "Realarray"};
// Serves only as the candidate list for suggestions; `classify` goes by the smaller tables and its
// own two object words. A new keyword has to be added in both places, or it is recognised but
// never suggested.
constexpr std::array<std::string_view, 14> all_keywords{
    "Template", "Access", "Instance", "Object",    "EndObject",   "Integer",   "Enum",
    "Real",     "String", "Intarray", "Realarray", "EndTemplate", "EndAccess", "EndInstance"};
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// `kind` stays -1 for the classes that belong to no definition kind, so `what` must be tested
// before `kind` is cast to the enum or used as an index.
struct classified {
    line_class what = line_class::blank;
    int kind = -1; // header and end lines: the definition kind
};

// Gives the position of the first word equal under `same_name`, or -1. With `header_words`,
// "Access" gives 1, which is also its kind.
template <std::size_t N>
int index_in(const std::array<std::string_view, N>& words, std::string_view word) {
    for (std::size_t i = 0; i < N; ++i)
        if (same_name(words[i], word))
            return static_cast<int>(i);
    return -1;
}

// Tries the tables in turn and falls through to `unknown`, so only an empty token counts as blank.
// A token must match a whole word: "EndObject" is never taken for "Object".
classified classify(std::string_view class_token) {
    if (class_token.empty())
        return {};
    if (const int k = index_in(header_words, class_token); k >= 0)
        return {line_class::header, k};
    if (const int k = index_in(end_words, class_token); k >= 0)
        return {line_class::end, k};
    if (same_name(class_token, "Object"))
        return {line_class::object};
    if (same_name(class_token, "EndObject"))
        return {line_class::end_object};
    if (index_in(type_words, class_token) >= 0)
        return {line_class::attribute};
    return {line_class::unknown};
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A token that a reader of the file would take for a value: a number or a quoted text.
bool looks_like_value(std::string_view text) {
    if (text.empty())
        return false;
    if (text.front() == '"' || text.front() == '\'')
        return true;
    std::size_t at = text.front() == '-' || text.front() == '+' ? 1 : 0;
    if (at < text.size() && text[at] == '.')
        ++at;
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// Counts the insertions, deletions and substitutions that turn one word into the other, letters
// compared folded. One row of the table is kept, so the cost in memory is the length of `b` plus
// one. "Objct" and "Object" are 1 apart; two swapped letters, as in "Enmu" for "Enum", count 2.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the cell up and to the left, which the single row is about to overwrite; `above`
        // saves the next one before `row[j]` changes.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t change =
                diagonal + (folded_letter(a[i - 1]) == folded_letter(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

line_class class_of(std::string_view class_token) {
    return classify(class_token).what;
}

std::span<const std::string_view> type_keywords() {
    return type_words;
}

std::span<const std::string_view> keywords() {
    return all_keywords;
}

std::string_view kind_word(definition_kind kind) {
    return header_words[static_cast<std::size_t>(kind)];
}

// Answers for header and end words alike: "Access" and "EndAccess" give the same kind. The other
// classes carry kind -1, so they return before the cast.
std::optional<definition_kind> kind_named(std::string_view class_token) {
    const classified c = classify(class_token);
    if (c.what != line_class::header && c.what != line_class::end)
        return std::nullopt;
    return static_cast<definition_kind>(c.kind);
}

std::string_view end_word(definition_kind kind) {
    return end_words[static_cast<std::size_t>(kind)];
}

// Allows one edit for words of up to four characters and two for longer ones, so "Reel" finds
// "Real" but "Enmu" finds nothing. The result is empty when no candidate is near enough and
// otherwise views the candidate's own characters, which must outlive it.
std::string_view nearest(std::string_view word, std::span<const std::string_view> candidates) {
    const std::size_t allowed = word.size() <= 4 ? 1 : 2;
    std::string_view best;
    // Starting one past the allowance makes the strict comparison below do both jobs: it turns
    // away candidates that are too far, and on a tie it keeps the earlier one.
    std::size_t best_distance = allowed + 1;
    for (const std::string_view candidate : candidates) {
        const std::size_t d = edit_distance(word, candidate);
        if (d < best_distance) {
            best = candidate;
            best_distance = d;
        }
    }
    return best;
}

// The reader's state within one file; only the open kind outlives it (in the model).
struct definition_model::reader_state {
    // Zero while lines are read. A positive value is the object level at which a rejected object
    // began; a rejected header stores the negative of its kind plus one, which no EndObject
    // clears.
    int skip = 0;
    // Counts Object lines less EndObject lines since the last accepted header, rejected objects
    // included. It can fall below zero after a misplaced EndObject.
    int open_count = 0;
    // Set by an accepted header and cleared only when an object is accepted, so after a rejected
    // root the next object that is not skipped is still tried as the root.
    bool root_expected = false;
    // The last definition of each kind made in this file. It starts as `none` for every file, even
    // when the model still has a kind open from the file before.
    std::array<std::size_t, 3> current{none, none, none};
    std::size_t object = none;      // the current object, in the open definition
    std::size_t bound = none;       // the bound template
    std::size_t counterpart = none; // the template's object for the current object
    const piece_tokens* tokens = nullptr;
    location here;

    // Gives `none` both when nothing is open and when the open kind was opened in an earlier file,
    // so callers must test the result even though `open_kind_` is set.
    std::size_t open_definition(int open_kind) const {
        return open_kind < 0 ? none : current[static_cast<std::size_t>(open_kind)];
    }
};

void definition_model::follow(std::string shown_path, std::string text) {
    const source_file& file = files_.emplace_back(std::move(shown_path), std::move(text));
    const std::size_t index = files_.size() - 1;
    // One role for each piece, in the same order, so `on_line` can use the line number less one as
    // the index into both.
    roles_.emplace_back(file.pieces.size());
    if (file.text.starts_with(byte_order_mark))
        findings_.push_back({true,
                             0,
                             {index, 1},
                             {index, 1},
                             0,
                             "the file starts with a UTF-8 byte-order mark, which the reader "
                             "takes as part of the first keyword; save the file without it"});
    reader_state s;
    for (std::size_t n = 0; n < file.pieces.size(); ++n) {
        // Lines are numbered by piece: a long line cut in two takes two numbers, and everything
        // after it moves down by one.
        const location here{index, static_cast<long>(n + 1)};
        if (file.pieces[n].column > 1)
            findings_.push_back(
                {true, 0, here, here, 0,
                 "the line is longer than a piece of " + std::to_string(piece_limit) +
                     " characters: the reader cuts it before its 80th character and reads the rest "
                     "as a line of its own"});
        on_line(s, index, here.line);
    }
}

// Applies one piece to the state and the model. Each case either changes both or records why the
// reader would not, and most leave through `finish`, which files the line under the definition and
// object current after it.
void definition_model::on_line(reader_state& s, std::size_t file, long line) {
    const piece& p = files_[file].pieces[static_cast<std::size_t>(line) - 1];
    const piece_tokens t = tokens_of(p);
    const location here{file, line};
    line_role& role = roles_[file][static_cast<std::size_t>(line) - 1];
    const auto offset_of = [&](const token& tk) { return tk.column - p.column; };
    // Ties the finding to the current line while `at` may point to an earlier one. Notes that
    // point to another place pass -1 as the offset, as they mark no token of this line.
    const auto note = [&](int code, location at, long offset, std::string text) {
        findings_.push_back({false, code, here, at, offset, std::move(text)});
    };
    const auto note_here = [&](int code, const token& tk, std::string text) {
        note(code, here, offset_of(tk), std::move(text));
    };
    // A note at token `tk` naming the candidate nearest to `word`, when one is near enough.
    const auto suggest = [&](int code, const token& tk, std::string_view word,
                             std::span<const std::string_view> candidates) {
        if (const std::string_view best = nearest(word, candidates); !best.empty())
            note_here(code, tk, "did you mean " + quoted(best) + "?");
    };
    // `written` is the length before the cut, while the stored text is already cut, so two long
    // names can meet here as equal. Either one having been cut is enough for the note.
    const auto note_cut_collision = [&](int code, bool other_cut) {
        if (t.name.written > name_token_limit || other_cut)
            note_here(code, t.name,
                      "the two names differ only after the " + std::to_string(name_token_limit) +
                          "th character, where the reader cuts them");
    };
    const auto warn_if_cut = [&] {
        // The offset falls on the first character that was dropped, not on the start of the name.
        if (t.name.written > name_token_limit)
            findings_.push_back(
                {true, 0, here, here, offset_of(t.name) + static_cast<long>(name_token_limit),
                 "the name is cut to its first " + std::to_string(name_token_limit) +
                     " characters, " + quoted(t.name.text)});
    };
    const classified c = classify(t.class_token.text);
    const std::string name(t.name.text);
    // All name maps are filled and searched with this folded form; an unfolded key would miss
    // names that differ only in case.
    const std::string key = folded_name(name);
    const auto finish = [&] {
        role.definition = s.open_definition(open_kind_);
        role.object = role.definition == none ? none : s.object;
    };

    switch (c.what) {
    case line_class::blank:
        break;
    case line_class::unknown: {
        std::string_view word = t.class_token.text;
        // With the mark's three bytes left on, "Template" would be three edits away, past the
        // allowance of two; without them it matches exactly and is suggested.
        if (word.starts_with(byte_order_mark))
            word.remove_prefix(byte_order_mark.size());
        suggest(11, t.class_token, word, keywords());
        break;
    }
    case line_class::header: {
        warn_if_cut();
        const auto k = static_cast<std::size_t>(c.kind);
        // A new header ends whatever skipping was under way, including that of a rejected
        // definition that never met its end line.
        s.skip = 0;
        if (name.empty()) {
            // The added one keeps Template, kind 0, from giving 0, which would mean that nothing
            // is skipped; Access gives -2. `open_kind_` is left alone, so a definition open before
            // this header remains the open one.
            s.skip = -(c.kind + 1);
            break;
        }
        // Names are unique within a kind and across all files followed so far; a template and an
        // access may share one.
        if (const auto taken = by_name_[k].find(key); taken != by_name_[k].end()) {
            const model_definition& first = definitions_[taken->second];
            note(19, first.at, -1,
                 "the first " + std::string(header_words[k]) + " " + quoted(first.name) +
                     " is here");
            note_cut_collision(19, first.cut);
            s.skip = -(c.kind + 1);
            break;
        }
        if (open_kind_ >= 0) {
            const std::size_t open = s.open_definition(open_kind_);
            // A definition left open by an earlier file gives `none` here, so it gets no note.
            // Either way the new definition is made and takes over as the open one.
            if (open != none)
                note(15, definitions_[open].at, -1,
                     std::string(header_words[static_cast<std::size_t>(open_kind_)]) + " " +
                         quoted(definitions_[open].name) + " begins here, without its " +
                         quoted(end_words[static_cast<std::size_t>(open_kind_)]));
        }
        model_definition d;
        d.kind = static_cast<definition_kind>(c.kind);
        d.name = name;
        d.at = here;
        d.cut = t.name.written > name_token_limit;
        // The map takes the index the definition is about to get, so this has to come before the
        // push.
        by_name_[k].emplace(key, definitions_.size());
        definitions_.push_back(std::move(d));
        s.current[k] = definitions_.size() - 1;
        s.open_count = 0;
        s.root_expected = true;
        s.object = s.bound = s.counterpart = none;
        open_kind_ = c.kind;
        role.header = true;
        break;
    }
    case line_class::object: {
        warn_if_cut();
        // Counted before the skip test, so that objects nested in a rejected one keep the levels
        // right. If an object is rejected at level 2, a nested one makes 3, its EndObject returns
        // to 2, and the next EndObject matches `skip` and ends the skipping.
        ++s.open_count;
        if (s.skip != 0)
            break;
        const std::size_t def_index = s.open_definition(open_kind_);
        const auto reject = [&] { s.skip = s.open_count; };
        if (def_index == none || name.empty()) {
            reject();
            break;
        }
        model_definition& def = definitions_[def_index];
        const bool in_template = def.kind == definition_kind::template_;
        // Root names are unique among all templates because an access or instance finds its
        // template by the root's name alone.
        if (in_template && s.root_expected) {
            if (const auto other = template_roots_.find(key); other != template_roots_.end()) {
                const model_definition& t2 = definitions_[other->second];
                // `objects[0]` exists for each template in `template_roots_`, since the entry is
                // made only after its root has been pushed.
                note(20, t2.objects[0].at, -1,
                     "Template " + quoted(t2.name) + " has the root object " +
                         quoted(t2.objects[0].name) + " here");
                note_cut_collision(20, t2.objects[0].cut);
                reject();
                break;
            }
        }
        // Instances are left out: the same object name may occur in them more than once.
        if (def.kind != definition_kind::instance) {
            if (const auto first = def.objects_by_name.find(key);
                first != def.objects_by_name.end()) {
                const model_object& o = def.objects[first->second];
                note(22, o.at, -1, "the first object " + quoted(o.name) + " is here");
                note_cut_collision(22, o.cut);
                reject();
                break;
            }
        }
        // The root is already there and the level is back at 1, so this object stands beside the
        // root rather than under it.
        if (!s.root_expected && s.open_count == 1) {
            if (const model_object* root = def.root())
                note(21, root->at, -1, "the root object " + quoted(root->name) + " is here");
            reject();
            break;
        }
        std::size_t counterpart = none;
        if (!in_template && s.root_expected) {
            // The root of an access or instance picks its template, which must have been followed
            // earlier, in this file or a previous one. The names gathered for the suggestion are
            // views into `definitions_`, which does not change before they are used.
            const std::size_t bound = template_with_root(name);
            if (bound == none) {
                std::vector<std::string_view> roots;
                for (const model_definition& t2 : definitions_)
                    if (t2.kind == definition_kind::template_ && t2.root())
                        roots.push_back(t2.root()->name);
                suggest(24, t.name, name, roots);
                reject();
                break;
            }
            s.bound = bound;
            // The root is the first object a definition accepts, so its counterpart in the
            // template is object 0.
            counterpart = 0;
        } else if (!in_template) {
            // `s.bound` is set here: `root_expected` goes false only once a root is accepted, and
            // outside a template that happens only after binding.
            const model_definition& bound = definitions_[s.bound];
            const auto found = bound.objects_by_name.find(key);
            if (found == bound.objects_by_name.end()) {
                std::vector<std::string_view> names;
                for (const model_object& o : bound.objects)
                    names.push_back(o.name);
                suggest(25, t.name, name, names);
                reject();
                break;
            }
            const model_object& o = bound.objects[found->second];
            const model_object* current = s.object == none ? nullptr : &def.objects[s.object];
            // The object must sit under the same parent as in the template. Parents are compared
            // by name, which is enough because object names are unique within a template.
            if (o.parent == none || !current ||
                !same_name(bound.objects[o.parent].name, current->name)) {
                note(26, o.at, -1,
                     o.parent == none
                         ? "in template " + quoted(bound.name) + ", " + quoted(o.name) +
                               " is the root object"
                         : "in template " + quoted(bound.name) + ", " + quoted(o.name) +
                               " belongs under " + quoted(bound.objects[o.parent].name));
                reject();
                break;
            }
            counterpart = found->second;
        }
        model_object o;
        o.name = name;
        o.at = here;
        o.cut = t.name.written > name_token_limit;
        o.counterpart = counterpart;
        const std::size_t index = def.objects.size();
        // Once a root is accepted, `s.object` stays set until the definition ends, so it can serve
        // as the parent without a test.
        if (!s.root_expected) {
            o.parent = s.object;
            def.objects[s.object].children.push_back(index);
        }
        def.objects_by_name.emplace(key, index);
        def.objects.push_back(std::move(o));
        if (s.root_expected) {
            if (in_template)
                template_roots_.emplace(key, def_index);
            else
                def.template_index = s.bound;
        }
        s.object = index;
        s.counterpart = counterpart;
        s.root_expected = false;
        role.names_object = index;
        break;
    }
    case line_class::end: {
        const std::size_t open = s.open_definition(open_kind_);
        // Notes and the recorded end are left out while skipping, but the closing below is not:
        // even the end line of a rejected definition closes the kind that was open before it.
        if (s.skip == 0) {
            if (s.open_count > 0 && open != none && s.object != none) {
                const model_object& o = definitions_[open].objects[s.object];
                note(13, o.at, -1,
                     "object " + quoted(o.name) + " begins here, without its EndObject");
            }
            if (open_kind_ != c.kind && open != none)
                note(16, definitions_[open].at, -1,
                     "the open definition is " +
                         std::string(header_words[static_cast<std::size_t>(open_kind_)]) + " " +
                         quoted(definitions_[open].name) + ", which begins here");
            if (open_kind_ == c.kind && open != none)
                definitions_[open].end = here;
        }
        // An end line of the wrong kind closes the open definition without belonging to it.
        role.definition = open_kind_ == c.kind ? open : none;
        open_kind_ = -1;
        s.skip = 0;
        s.object = none;
        // Returns past `finish`, which would find no kind open and overwrite the role just set.
        return;
    }
    case line_class::end_object: {
        if (s.skip != 0) {
            // Only a rejected object (a positive level) ends at its own EndObject, as in the
            // reader: one rejected while no object was open skips to the definition's end.
            if (s.skip > 0 && s.skip == s.open_count)
                s.skip = 0;
            --s.open_count;
            break;
        }
        // A misplaced EndObject (no object open) still closes the current object, as the
        // reader's does: the objects that follow go under its parent.
        const std::size_t open = s.open_definition(open_kind_);
        if (open != none && s.object != none) {
            model_definition& def = definitions_[open];
            model_object& o = def.objects[s.object];
            // A misplaced EndObject must not move the end already recorded for the object.
            if (s.open_count > 0) {
                o.end = here;
                role.names_object = s.object;
            }
            // The root has no parent, so it stays current after its EndObject; `open_count` is
            // then what tells that no object is open.
            if (o.parent != none) {
                s.object = o.parent;
                // Moves up in the template in step with the definition, so that `s.counterpart`
                // goes on matching `s.object` for the attributes that follow.
                if (def.kind != definition_kind::template_ && s.counterpart != none)
                    s.counterpart = definitions_[s.bound].objects[s.counterpart].parent;
            }
        }
        --s.open_count;
        break;
    }
    case line_class::attribute: {
        warn_if_cut();
        // Comes before the skip test, so the warning is also given for lines in rejected objects.
        if (open_kind_ == static_cast<int>(definition_kind::instance) &&
            looks_like_value(t.rest.text))
            findings_.push_back({true, 0, here, here, offset_of(t.rest),
                                 "the text after the attribute's name is ignored: a definition "
                                 "file gives no values, they are stored at run time"});
        const std::size_t open = s.open_definition(open_kind_);
        // The test on `open_count` turns away attributes after the root's EndObject, where
        // `s.object` still names the root.
        if (s.skip != 0 || name.empty() || s.open_count <= 0 || s.object == none || open == none)
            break;
        model_definition& def = definitions_[open];
        model_object& o = def.objects[s.object];
        std::size_t counterpart = none;
        if (def.kind != definition_kind::template_ && s.counterpart != none) {
            const model_definition& bound = definitions_[s.bound];
            const model_object& to = bound.objects[s.counterpart];
            counterpart = to.attribute_named(name);
            // The suggestion is part of this text rather than a note of its own, because the note
            // points to the template's object and not to the name on this line.
            if (counterpart == none) {
                std::vector<std::string_view> names;
                for (const model_attribute& a : to.attributes)
                    names.push_back(a.name);
                const std::string_view best = nearest(name, names);
                note(27, to.at, -1,
                     "object " + quoted(to.name) + " of template " + quoted(bound.name) +
                         " has no attribute " + quoted(name) +
                         (best.empty() ? std::string() : "; did you mean " + quoted(best) + "?"));
                break;
            }
        }
        if (const std::size_t first = o.attribute_named(name); first != none) {
            const model_attribute& a = o.attributes[first];
            note(23, a.at, -1, "the first attribute " + quoted(a.name) + " is here");
            note_cut_collision(23, a.cut);
            break;
        }
        // Taken before the attribute is added, when the size is still the index it will get.
        role.names_attribute = o.attributes.size();
        o.add_attribute({name, std::string(t.class_token.text), here,
                         t.name.written > name_token_limit, counterpart});
        break;
    }
    }
    finish();
}

namespace {

// Attribute lists up to this long are searched; longer ones are looked up by name.
constexpr std::size_t searched_attributes = 8;

} // namespace

// Both ways give the index of the first attribute of that name, or `none`. The map is used without
// a null test because `add_attribute` builds it as soon as the list passes eight, so attributes
// must be added only through that method.
std::size_t model_object::attribute_named(std::string_view name) const {
    if (attributes.size() <= searched_attributes) {
        for (std::size_t i = 0; i < attributes.size(); ++i)
            if (same_name(attributes[i].name, name))
                return i;
        return none;
    }
    const auto found = attributes_by_name->find(folded_name(name));
    return found == attributes_by_name->end() ? none : found->second;
}

void model_object::add_attribute(model_attribute attribute) {
    attributes.push_back(std::move(attribute));
    if (attributes.size() <= searched_attributes)
        return;
    if (!attributes_by_name) {
        attributes_by_name = std::make_unique<std::unordered_map<std::string, std::size_t>>();
        // Runs when the ninth attribute arrives and enters indexes 0 to 7; the line after the
        // block enters 8, as it does for each later one. `try_emplace` keeps the first index if a
        // name repeats.
        for (std::size_t i = 0; i + 1 < attributes.size(); ++i)
            attributes_by_name->try_emplace(folded_name(attributes[i].name), i);
    }
    attributes_by_name->try_emplace(folded_name(attributes.back().name), attributes.size() - 1);
}

// Compares paths exactly, case included, with the shown path given to `follow`, and returns the
// first match.
std::size_t definition_model::file_named(std::string_view path) const {
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (files_[i].path == path)
            return i;
    return none;
}

std::size_t definition_model::template_with_root(std::string_view root_name) const {
    const auto found = template_roots_.find(folded_name(root_name));
    return found == template_roots_.end() ? none : found->second;
}

// Only a header that makes a definition opens a kind, and any end line closes it: while a
// kind is open, the open definition is the last one made.
std::size_t definition_model::still_open() const {
    // The subtraction cannot wrap: `open_kind_` is set only after a definition has been pushed.
    return open_kind_ < 0 ? none : definitions_.size() - 1;
}

} // namespace reposit_tool
