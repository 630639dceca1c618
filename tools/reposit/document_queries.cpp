// SPDX-License-Identifier: Apache-2.0
// What an editor asks of a definition file, answered from the model.
#include "document_queries.h"

#include <algorithm>

namespace reposit_tool {

namespace {

// Deeper objects stay out of the outline, so that no file nests it beyond what a client and
// the server's own recursion can take.
constexpr int deepest_outline = 200;

const piece& piece_of(const definition_model& model, location at) {
    return model.files()[at.file].pieces[static_cast<std::size_t>(at.line) - 1];
}

// Token columns count from 1 and span columns from 0, with the end exclusive: a token at column 5
// that takes up 3 bytes gives 4 to 7. The length is `written`, what the token occupies in the
// file, and not the size of its text.
text_span token_span(const piece& p, const token& t) {
    const long start = t.column - 1;
    const long end = start + static_cast<long>(t.written);
    return {p.line, start, p.line, end};
}

// The name token of a line, or its keyword when it has no name.
text_span name_span(const definition_model& model, location at) {
    const piece& p = piece_of(model, at);
    const piece_tokens t = tokens_of(p);
    return token_span(p, t.name.empty() ? t.class_token : t.name);
}

// From the start of the first line to the end of the last. When `to` is unknown, as for something
// still open, or lies in another file, the span shrinks to the line of `from`, since one span
// can't reach across files.
text_span whole_span(const definition_model& model, location from, location to) {
    const piece& first = piece_of(model, from);
    const piece& last = piece_of(model, to.known() && to.file == from.file ? to : from);
    return {first.line, first.column - 1, last.line,
            last.column - 1 + static_cast<long>(last.text.size())};
}

// Names as code and kinds in bold in Markdown; as they stand in plain text.
struct marks {
    text_format format;
    std::string code(std::string_view text) const {
        return format == text_format::markdown ? "`" + std::string(text) + "`" : std::string(text);
    }
    std::string bold(std::string_view text) const {
        return format == text_format::markdown ? "**" + std::string(text) + "**"
                                               : std::string(text);
    }
};

// The names from the root down, parted by slashes. The walk goes up through the parents, so the
// names are gathered innermost first and read back in reverse: C, B, A becomes A/B/C. An `object`
// of none gives an empty path.
std::string object_path(const model_definition& def, std::size_t object) {
    std::string path;
    std::vector<std::string_view> names;
    for (std::size_t o = object; o != none; o = def.objects[o].parent)
        names.push_back(def.objects[o].name);
    for (auto n = names.rbegin(); n != names.rend(); ++n)
        path.append(path.empty() ? "" : "/").append(*n);
    return path;
}

// The template behind an access's or instance's object: its definition and object.
struct template_side {
    const model_definition* definition = nullptr;
    const model_object* object = nullptr;
    std::size_t object_index = none;
};

// A template is its own other side, so callers needn't tell the kinds apart. For an access or
// instance the result has three forms: empty when no template is known, the definition alone when
// the object is none or has no counterpart, or all three fields. Callers therefore test
// `definition` and `object` separately.
template_side template_of(const definition_model& model, const model_definition& def,
                          std::size_t object) {
    if (def.kind == definition_kind::template_)
        return {&def, object == none ? nullptr : &def.objects[object], object};
    if (def.template_index == none)
        return {};
    const model_definition& t = model.definitions()[def.template_index];
    if (object == none || def.objects[object].counterpart == none)
        return {&t, nullptr, none};
    const std::size_t counterpart = def.objects[object].counterpart;
    return {&t, &t.objects[counterpart], counterpart};
}

// `side` must come from the object that holds `a`, because `a.counterpart` is an index into that
// one template object's attributes. Null means that the template has no such attribute as far as
// the model could tell.
const model_attribute* template_attribute(const template_side& side, const model_attribute& a,
                                          const model_definition& def) {
    if (def.kind == definition_kind::template_)
        return &a;
    if (!side.object || a.counterpart == none)
        return nullptr;
    return &side.object->attributes[a.counterpart];
}

// The line at a place: the piece, its role and tokens.
struct line_at {
    std::size_t index = none; // of the piece in its file
    const line_role* role = nullptr;
    piece_tokens tokens;
};

// A null `role` is the sign that there is no such file or no piece at that place, and callers test
// it first. The role points into the model, so the result must not outlive it or be kept while
// another file is followed. Roles and pieces share one index.
line_at find_line(const definition_model& model, std::size_t file, long line, long column) {
    if (file >= model.files().size())
        return {};
    const source_file& f = model.files()[file];
    const std::size_t index = f.piece_at(line, column);
    if (index == none)
        return {};
    return {index, &model.roles(file)[index], tokens_of(f.pieces[index])};
}

// `t` must be the template itself, as `object` and the children are indexes into its objects.
// Callers with an access's or instance's object go through template_of first.
std::string object_summary(const model_definition& t, std::size_t object, const marks& m) {
    const model_object& o = t.objects[object];
    const auto code = [&](std::string_view text) { return m.code(text); };
    std::string text = m.bold("Object") + " " + code(o.name) + " of template " + code(t.name) +
                       ", " + code(object_path(t, object)) + ", line " + std::to_string(o.at.line);
    // Commas part the entries, which plain text shows without marks around them.
    const auto entry = [&](const char* heading, bool first, const std::string& item) {
        // The first entry opens a new paragraph with the heading and later ones follow a comma, so
        // an empty list leaves no heading behind. Two objects A and B read "Objects: A, B" in
        // plain text.
        text += (first ? std::string("\n\n") + heading + " " : std::string(", ")) + code(item);
    };
    for (std::size_t i = 0; i < o.attributes.size(); ++i)
        entry("Attributes:", i == 0, o.attributes[i].type + " " + o.attributes[i].name);
    for (std::size_t i = 0; i < o.children.size(); ++i)
        entry("Objects:", i == 0, t.objects[o.children[i]].name);
    return text;
}

} // namespace

// Answers by what the line is: header, then attribute, then object, and nothing for other lines.
// The column serves only to find the piece, so the answer is the same anywhere on it.
std::optional<std::string> hover_at(const definition_model& model, std::size_t file, long line,
                                    long column, text_format format) {
    const marks m{format};
    const auto code = [&](std::string_view text) { return m.code(text); };
    const line_at at = find_line(model, file, line, column);
    if (!at.role || at.role->definition == none)
        return std::nullopt;
    const model_definition& def = model.definitions()[at.role->definition];
    const template_side side = template_of(model, def, at.role->object);
    if (at.role->header) {
        std::string text = m.bold(kind_word(def.kind)) + " " + code(def.name);
        if (def.kind != definition_kind::template_ && side.definition)
            text += " of template " + code(side.definition->name) + ", line " +
                    std::to_string(side.definition->at.line);
        return text;
    }
    if (at.role->names_attribute != none) {
        const model_attribute& a =
            def.objects[at.role->object].attributes[at.role->names_attribute];
        // Type and name are shown as the template declares them, not as this line spells them.
        // With no counterpart there is nothing to show.
        const model_attribute* declared = template_attribute(side, a, def);
        if (!declared || !side.object)
            return std::nullopt;
        return m.bold(declared->type) + " " + code(declared->name) + "\n\n" +
               code(object_path(*side.definition, side.object_index) + "/" + declared->name) +
               " in template " + code(side.definition->name) + ", line " +
               std::to_string(declared->at.line);
    }
    if (at.role->names_object != none) {
        // Looked up afresh: `side` belongs to the object open after the line, while this is the
        // object the line itself made.
        const template_side named = template_of(model, def, at.role->names_object);
        if (!named.object)
            return std::nullopt;
        return object_summary(*named.definition, named.object_index, m);
    }
    return std::nullopt;
}

std::optional<file_span> definition_at(const definition_model& model, std::size_t file, long line,
                                       long column) {
    const line_at at = find_line(model, file, line, column);
    if (!at.role || at.role->definition == none)
        return std::nullopt;
    const model_definition& def = model.definitions()[at.role->definition];
    // A template's lines are the declarations, so there is nowhere further to go.
    if (def.kind == definition_kind::template_)
        return std::nullopt;
    const template_side side = template_of(model, def, at.role->object);
    if (!side.definition)
        return std::nullopt;
    // Stays unknown when the line names nothing or its entity has no counterpart; the one test
    // after the branches covers all these cases.
    location target;
    if (at.role->header) {
        target = side.definition->at;
    } else if (at.role->names_attribute != none) {
        const model_attribute& a =
            def.objects[at.role->object].attributes[at.role->names_attribute];
        if (const model_attribute* declared = template_attribute(side, a, def))
            target = declared->at;
    } else if (at.role->names_object != none) {
        if (const template_side named = template_of(model, def, at.role->names_object);
            named.object)
            target = named.object->at;
    }
    if (!target.known())
        return std::nullopt;
    // The template may stand in another file than the one asked about, hence the file index beside
    // the span.
    return file_span{target.file, name_span(model, target)};
}

namespace {

// Whether `at` stands before `here`. The model knows the whole file: what stands further
// down, or on the line being written, is not there yet for what is written here.
bool before_place(location at, location here) {
    return at.known() && (at.file < here.file || (at.file == here.file && at.line < here.line));
}

bool root_before(const model_definition& def, location here) {
    return def.root() && before_place(def.root()->at, here);
}

// The object open at `here` after `context`: none once the root has ended, as the role of the
// root's end line still names the root.
std::size_t open_object(const definition_model& model, const line_role& context, location here) {
    // An object whose end is unknown, or stands at or below `here`, still counts as open.
    if (context.definition == none || context.object == none)
        return none;
    const model_object& o = model.definitions()[context.definition].objects[context.object];
    return before_place(o.end, here) ? none : context.object;
}

// The keywords that may start a line after `context`, the role of the line before it:
// the three headers outside a definition; Object before a definition's root; its end word
// once the root has ended; inside an object the types, Object and EndObject.
std::vector<std::string_view> keywords_after(const definition_model& model,
                                             const line_role& context, bool after_end_line,
                                             location here) {
    if (context.definition == none || after_end_line) {
        std::vector<std::string_view> words;
        for (const definition_kind k :
             {definition_kind::template_, definition_kind::access, definition_kind::instance})
            words.push_back(kind_word(k));
        return words;
    }
    const model_definition& def = model.definitions()[context.definition];
    if (open_object(model, context, here) == none)
        return {root_before(def, here) ? end_word(def.kind) : std::string_view("Object")};
    std::vector<std::string_view> words(type_keywords().begin(), type_keywords().end());
    words.insert(words.end(), {"Object", "EndObject"});
    return words;
}

} // namespace

// Works in two steps: the state left by the line before settles which keywords and template names
// fit, then the caret's place on its own line settles which of them are offered and in what form.
std::vector<completion> completions_at(const definition_model& model, std::size_t file, long line,
                                       long column) {
    if (file >= model.files().size())
        return {};
    const source_file& f = model.files()[file];
    const std::vector<line_role>& roles = model.roles(file);
    // What was open before this line: the line being written has not been read as intended.
    std::size_t index = f.piece_at(line, column);
    const std::size_t before = index == none ? roles.size() : index;
    const line_role context = before == 0 ? line_role{} : roles[before - 1];
    // An end line's role names the definition it closed: after it, none is open.
    const bool after_end_line =
        before > 0 && class_of(tokens_of(f.pieces[before - 1]).class_token.text) == line_class::end;
    piece_tokens tokens;
    if (index != none)
        tokens = tokens_of(f.pieces[index]);
    // Caret and end of the keyword, both as bytes from the start of the piece. In a piece at
    // column 1 with a 6-byte keyword at column 5, class_end is 10: a caret at column 10 touches
    // the keyword's end and still completes it, one at 11 is past it. Without a piece there are no
    // tokens, so the piece is never indexed there.
    const long byte = index == none ? 0 : column + 1 - f.pieces[index].column;
    const long class_end = tokens.class_token.empty()
                               ? 0
                               : tokens.class_token.column - f.pieces[index].column +
                                     static_cast<long>(tokens.class_token.written);
    const bool line_start = tokens.class_token.empty() || byte <= class_end;
    const location here{file, static_cast<long>(before) + 1};

    // The template's objects and attributes that may stand here.
    std::vector<std::string_view> objects;
    std::vector<const model_attribute*> attributes;
    std::string where;
    // Inside a template both lists stay empty, since names there are new ones and only keywords
    // can be offered.
    if (context.definition != none && !after_end_line) {
        const model_definition& def = model.definitions()[context.definition];
        const std::size_t object = open_object(model, context, here);
        // The root of an access or instance takes its name from a template's root, so until one is
        // written each template that has a root gives a candidate. `where` stays empty, as no
        // single template is settled yet.
        if (def.kind != definition_kind::template_ && object == none && !root_before(def, here)) {
            for (const model_definition& t : model.definitions())
                if (t.kind == definition_kind::template_ && t.root())
                    objects.push_back(t.root()->name);
        } else if (def.kind != definition_kind::template_ && object != none) {
            // Only the direct children and attributes of the open object's counterpart fit here.
            // They are listed whether or not the object already has them.
            const template_side side = template_of(model, def, object);
            if (side.object) {
                for (const std::size_t c : side.object->children)
                    objects.push_back(side.definition->objects[c].name);
                for (const model_attribute& a : side.object->attributes)
                    attributes.push_back(&a);
                where = object_path(*side.definition, side.object_index) + " in template " +
                        side.definition->name;
            }
        }
    }

    std::vector<completion> found;
    // The keyword is yet to be written or still being written, so objects and attributes bring
    // theirs along: "Object X", or the type before the attribute's name.
    if (line_start) {
        for (const std::string_view k : keywords_after(model, context, after_end_line, here))
            found.push_back({std::string(k), std::string(k), "keyword", completion_kind::keyword});
        for (const std::string_view o : objects)
            found.push_back({"Object " + std::string(o), "Object " + std::string(o), where,
                             completion_kind::object});
        for (const model_attribute* a : attributes)
            found.push_back({a->name, a->type + " " + a->name, a->type + ", " + where,
                             completion_kind::attribute});
        return found;
    }
    // The keyword stands already, so names alone are offered, picked by its class. Header, end and
    // unknown lines get nothing.
    const line_class c = class_of(tokens.class_token.text);
    if (c == line_class::object)
        for (const std::string_view o : objects)
            found.push_back({std::string(o), std::string(o), where, completion_kind::object});
    if (c == line_class::attribute)
        for (const model_attribute* a : attributes)
            found.push_back({a->name, a->name, a->type + ", " + where, completion_kind::attribute});
    return found;
}

std::vector<symbol> symbols_of(const definition_model& model, std::size_t file) {
    std::vector<symbol> found;
    for (const model_definition& def : model.definitions()) {
        if (def.at.file != file)
            continue;
        symbol d;
        d.name = def.name;
        d.kind = def.kind == definition_kind::template_ ? symbol_kind::template_
                 : def.kind == definition_kind::access  ? symbol_kind::access
                                                        : symbol_kind::instance;
        d.detail = std::string(kind_word(def.kind));
        if (def.kind != definition_kind::template_ && def.template_index != none)
            d.detail += " of " + model.definitions()[def.template_index].name;
        d.selection = name_span(model, def.at);
        d.range = whole_span(model, def.at, def.end);

        // Objects come after their parents: children are put in place from the last object
        // back, each complete when it moves into its parent.
        std::vector<symbol> objects(def.objects.size());
        // One forward pass is enough, because a parent's index is lower than its children's and
        // its depth is set by then. The root has depth 0.
        std::vector<int> depth(def.objects.size(), 0);
        for (std::size_t i = 0; i < def.objects.size(); ++i) {
            const model_object& o = def.objects[i];
            if (o.parent != none)
                depth[i] = depth[o.parent] + 1;
            symbol& s = objects[i];
            s.name = o.name;
            s.kind = symbol_kind::object;
            s.selection = name_span(model, o.at);
            s.range = whole_span(model, o.at, o.end);
            s.range.end_line = std::max(s.range.end_line, s.selection.end_line);
            // Attributes go in first, and in_place counts on it: it skips as many children as the
            // object has attributes.
            for (const model_attribute& a : o.attributes)
                s.children.push_back({a.name,
                                      a.type,
                                      symbol_kind::attribute,
                                      name_span(model, a.at),
                                      name_span(model, a.at),
                                      {}});
        }
        // Objects are attached from the last back and so arrive in reverse: children 3, 5, 7 are
        // pushed as 7, 5, 3. Turning round only the part after the attributes restores the file's
        // order.
        const auto in_place = [&](std::size_t i) {
            std::reverse(objects[i].children.begin() +
                             static_cast<std::ptrdiff_t>(def.objects[i].attributes.size()),
                         objects[i].children.end());
        };
        // Stops before index 0, as the root has no parent to move into; with no objects or just
        // the root the loop doesn't run. Each object's children have higher indexes, so they have
        // already moved into it when its turn comes.
        for (std::size_t i = def.objects.size(); i-- > 1;) {
            in_place(i);
            // An object left out takes everything beneath it along, as its children were already
            // moved into it. Depth 200 is still shown, 201 is not.
            if (depth[i] <= deepest_outline && def.objects[i].at.file == file)
                objects[def.objects[i].parent].children.push_back(std::move(objects[i]));
        }
        // A definition's header may be in this file and its root in another; the definition is
        // then listed without children.
        if (!objects.empty() && def.objects[0].at.file == file) {
            in_place(0);
            d.children.push_back(std::move(objects[0]));
        }
        found.push_back(std::move(d));
    }
    return found;
}

// Folds run between the editor's lines of a start and its end. Something still open, or closed in
// another file, gets no fold, whereas the outline gives it a one-line range.
std::vector<fold> folds_of(const definition_model& model, std::size_t file) {
    std::vector<fold> found;
    const auto add = [&](location from, location to) {
        if (from.file == file && to.known() && to.file == file)
            found.push_back({piece_of(model, from).line, piece_of(model, to).line});
    };
    for (const model_definition& def : model.definitions()) {
        add(def.at, def.end);
        for (const model_object& o : def.objects)
            add(o.at, o.end);
    }
    return found;
}

} // namespace reposit_tool
