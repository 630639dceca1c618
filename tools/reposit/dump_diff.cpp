// SPDX-License-Identifier: Apache-2.0
// What differs between two dumps, by the path of each definition, object and attribute.
#include "dump_diff.h"

#include "json_writer.h"
#include "number_text.h"
#include "text_escapes.h"
#include "value_text.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

namespace reposit_tool {

namespace {

// Two reals read from a dump are the same value exactly when they print alike.
bool same_real(double x, double y) {
    // Comparing bits sets 0.0 and -0.0 apart, which == would call equal, and lets a NaN equal
    // itself when the bits match.
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
}

// Both attributes must have the same type, since the switch looks at the first one's alone;
// compare_attributes checks this before it calls. Each attribute is read through its own model, so
// the pairs a with x and b with y must not be mixed.
bool same_value(const dump_model& a, const dump_attribute& x, const dump_model& b,
                const dump_attribute& y) {
    if (x.state != y.state)
        return false;
    // Two values that are both missing, or both null, are equal without a look at what is stored.
    if (x.state != value_state::present)
        return true;
    switch (x.type) {
    case value_type::integer:
    case value_type::enumeration:
    case value_type::real:
        // Integers and enumerations share the scalar field with reals, so one comparison serves
        // all three.
        return same_real(x.scalar, y.scalar);
    case value_type::string:
        return a.text_of(x) == b.text_of(y);
    case value_type::intarray:
        return std::ranges::equal(a.integers_of(x), b.integers_of(y));
    case value_type::realarray:
        // Arrays of different lengths are unequal. Two missing elements match whatever number they
        // hold; a missing one never matches a present one.
        return std::ranges::equal(a.reals_of(x), b.reals_of(y), [](real_element p, real_element q) {
            return p.missing == q.missing && (p.missing || same_real(p.value, q.value));
        });
    }
    return false;
}

// What an item is matched by: its name and a number that must agree too (an object's position
// among its siblings of that name, a definition's kind; 0 for an attribute).
struct match_key {
    // A view of the name in the model, so a key must not outlive the model it was made from.
    std::string_view name;
    std::uint32_t number;
    bool operator==(const match_key&) const = default;
};

struct match_key_hash {
    // Built from the same two fields that equality compares, so equal keys hash alike. Different
    // keys may collide, and the equality test then separates them.
    std::size_t operator()(const match_key& k) const {
        return std::hash<std::string_view>()(k.name) * 31 + k.number;
    }
};

// Lists up to this long are searched; longer ones are hashed.
constexpr std::size_t searched_list = 16;

// How the items of one side pair with those of the other.
struct pairing {
    // Empty for an item without a partner, which the differ reports as removed.
    std::vector<std::optional<std::uint32_t>> partner; // of each item of the first side
    // An entry still false after pairing is an item that only the second side has, reported as
    // added.
    std::vector<bool> taken;                           // each item of the second side
    bool in_order = true; // whether the partners, in the first side's order, keep the second's

    // Starts with nothing paired: the optionals are empty and the flags false.
    pairing(std::size_t nx, std::size_t ny) : partner(nx), taken(ny) {}
    // Records the pair on both sides. It does not check whether the second item is free; the two
    // pairing functions see to that.
    void pair(std::size_t i, std::uint32_t k) {
        partner[i] = k;
        taken[k] = true;
    }
};

// Pairs each item of the first side with the first item of the second whose key is equal and
// that no earlier item took, by searching the second side for each.
template <class KeyX, class KeyY> void pair_by_search(pairing& p, KeyX key_x, KeyY key_y) {
    // With A, A on the first side and a single A on the second, the first A takes it and the
    // second stays without a partner. The cost is the product of the two lengths, which is why
    // pair_up keeps this for a short second side.
    for (std::size_t i = 0; i < p.partner.size(); ++i)
        for (std::uint32_t k = 0; k < p.taken.size(); ++k)
            if (!p.taken[k] && key_y(k) == key_x(i)) {
                p.pair(i, k);
                // Without this, one item would go on to take all later items of the same key.
                break;
            }
}

// The same pairs, with the second side hashed once and the items of one key chained in order.
template <class KeyX, class KeyY> void pair_by_hash(pairing& p, KeyX key_x, KeyY key_y) {
    // Marks the end of a chain, so no index of the second side may have this value.
    constexpr std::uint32_t end = no_parent;
    const std::size_t ny = p.taken.size();
    // Maps a key to its lowest untaken index; the rest of the chain is reached through next.
    std::unordered_map<match_key, std::uint32_t, match_key_hash> first; // of each key, untaken
    std::vector<std::uint32_t> next(ny, end); // the next item of the same key
    first.reserve(ny);
    // Going backward makes each item the new head of its chain, so chains end up in rising order.
    // For one key at 0, 2 and 5, the map holds 0, next[0] is 2, next[2] is 5 and next[5] is the
    // end mark.
    for (std::uint32_t k = static_cast<std::uint32_t>(ny); k-- > 0;) {
        const auto [at, inserted] = first.try_emplace(key_y(k), k);
        if (!inserted) {
            // The old head must be saved here before the next line overwrites it, or the rest of
            // the chain would be lost.
            next[k] = at->second;
            at->second = k;
        }
    }
    for (std::size_t i = 0; i < p.partner.size(); ++i) {
        const auto at = first.find(key_x(i));
        // Either the second side never had this key, or earlier items have used up its chain.
        if (at == first.end() || at->second == end)
            continue;
        p.pair(i, at->second);
        // Moves the head on, so that the next item with this key gets the following one and none
        // is taken twice.
        at->second = next[at->second];
    }
}

// Items without a partner are passed over, so additions and removals alone do not count as a
// change of order. Partners 0, none, 2 keep the order; 2, 0 do not. Partners are distinct, so
// there are no ties to settle.
bool keeps_order(const std::vector<std::optional<std::uint32_t>>& partner) {
    std::optional<std::uint32_t> last;
    for (const std::optional<std::uint32_t>& k : partner) {
        if (!k)
            continue;
        if (last && *k < *last)
            return false;
        last = k;
    }
    return true;
}

// How the `nx` items of one side (the key of item i is `key_x(i)`) pair with the `ny` of the
// other. Time linear in the lengths: a long list is hashed, a short one searched.
template <class KeyX, class KeyY>
pairing pair_up(std::size_t nx, std::size_t ny, KeyX key_x, KeyY key_y) {
    pairing p(nx, ny);
    // The second length alone decides, because a search then costs at most 16 comparisons for each
    // item of the first side. Both ways give the same pairs, so the limit affects speed and not
    // results.
    if (ny <= searched_list)
        pair_by_search(p, key_x, key_y);
    else
        pair_by_hash(p, key_x, key_y);
    p.in_order = keeps_order(p.partner);
    return p;
}

// Objects lie in preorder, and end is the index just past an object's subtree, so a child's end is
// where its next sibling starts. For object 3 with end 9, whose child 4 ends at 7, the children
// are 4 and 7.
std::vector<std::uint32_t> children_of(const dump_model& model, std::uint32_t object) {
    std::vector<std::uint32_t> children;
    for (std::uint32_t child = object + 1; child < model.objects[object].end;
         child = model.objects[child].end)
        children.push_back(child);
    return children;
}

// Keeps a pointer to the model that the indices belong to, which must therefore outlive the
// difference. For something added this is the second dump, and the indices count in that one.
difference located(change what, const dump_model& side, std::uint32_t definition,
                   std::optional<std::uint32_t> object = std::nullopt) {
    difference d;
    d.what = what;
    d.side = &side;
    d.definition = definition;
    d.object = object;
    return d;
}

// Sets no place. A difference in the total stays that way, while compare_definitions fills in the
// side and definition for its memory figures.
difference figures(change what, std::int32_t before, std::int32_t after) {
    difference d;
    d.what = what;
    d.before_figure = before;
    d.after_figure = after;
    return d;
}

// At most one of the two attributes may be null: before for an added one, after for a removed one.
// The name comes from whichever is there, before first.
difference about_attribute(change what, const dump_model& side, std::uint32_t definition,
                           std::uint32_t object, const dump_attribute* before,
                           const dump_attribute* after) {
    difference d = located(what, side, definition, object);
    d.attribute = (before ? before : after)->name;
    d.before = before;
    d.after = after;
    return d;
}

// Collects the differences of two dumps, top down. First come the definitions of the first dump in
// its order, with removed ones in their place, then the added ones, and the total last. The list
// is moved out at the end, so an object serves for one run.
class differ {
  public:
    differ(const dump_model& a, const dump_model& b) : a_(a), b_(b) {}

    std::vector<difference> run() {
        const auto key_of = [](const dump_definition& d) {
            // The kind is part of the key, so an access and an instance of the same name are not
            // compared with each other.
            return match_key{d.name, static_cast<std::uint32_t>(d.kind)};
        };
        const pairing p = pair_up(
            a_.definitions.size(), b_.definitions.size(),
            [&](std::size_t i) { return key_of(a_.definitions[i]); },
            [&](std::size_t j) { return key_of(b_.definitions[j]); });
        for (std::uint32_t i = 0; i < a_.definitions.size(); ++i) {
            if (p.partner[i])
                compare_definitions(i, *p.partner[i]);
            else
                out_.push_back(located(change::removed, a_, i));
        }
        for (std::uint32_t j = 0; j < b_.definitions.size(); ++j)
            if (!p.taken[j])
                out_.push_back(located(change::added, b_, j));
        if (a_.total != b_.total)
            out_.push_back(figures(change::total, a_.total, b_.total));
        return std::move(out_);
    }

  private:
    // Both have the same name and kind by now. Memory is compared first, then the object trees.
    void compare_definitions(std::uint32_t i, std::uint32_t j) {
        const dump_definition& x = a_.definitions[i];
        const dump_definition& y = b_.definitions[j];
        if (x.memory != y.memory) {
            difference d = figures(change::memory, x.memory, y.memory);
            // Without the side and definition, path_of would label this as the total of the
            // repository.
            d.side = &a_;
            d.definition = i;
            out_.push_back(d);
        }
        // first_object is read only for a definition that has objects.
        const bool has_x = x.object_count > 0, has_y = y.object_count > 0;
        // Trees whose roots differ in name are not compared inside. The old root is reported as
        // removed and the new one as added, each standing for its whole tree; a tree found on one
        // side only is reported the same way.
        if (has_x && has_y && a_.objects[x.first_object].name == b_.objects[y.first_object].name)
            compare_trees(i, j, x.first_object, y.first_object);
        else {
            if (has_x)
                out_.push_back(located(change::removed, a_, i, x.first_object));
            if (has_y)
                out_.push_back(located(change::added, b_, j, y.first_object));
        }
    }

    // Work in the first dump's preorder, kept on a stack so trees of any depth are safe.
    struct step {
        change what; // removed, added, or value for a pair to compare
        // Object indices in the first and second dump. A removed step uses just x and an added
        // step just y; the other is set to 0 and not read.
        std::uint32_t x, y;
    };

    void compare_trees(std::uint32_t i, std::uint32_t j, std::uint32_t x_root,
                       std::uint32_t y_root) {
        std::vector<step> pending{{change::value, x_root, y_root}};
        while (!pending.empty()) {
            // Copied and not referenced, since the entry is popped at once and compare_objects
            // adds to the same vector.
            const step s = pending.back();
            pending.pop_back();
            if (s.what == change::removed)
                out_.push_back(located(change::removed, a_, i, s.x));
            else if (s.what == change::added)
                out_.push_back(located(change::added, b_, j, s.y));
            else
                compare_objects(i, j, s.x, s.y, pending);
        }
    }

    // Reports what differs in this object itself and leaves its children on the stack. Attributes
    // therefore come before a change in the order of children, and both come before anything from
    // below.
    void compare_objects(std::uint32_t i, std::uint32_t j, std::uint32_t x, std::uint32_t y,
                         std::vector<step>& pending) {
        compare_attributes(i, j, x, y);
        const std::vector<std::uint32_t> xs = children_of(a_, x), ys = children_of(b_, y);
        // The position counts among siblings of the same name, so the second of two like-named
        // children pairs with the second on the other side. If one side has just one, the other's
        // second is removed or added.
        const auto key_of = [](const dump_object& o) { return match_key{o.name, o.position}; };
        const pairing p = pair_up(
            xs.size(), ys.size(), [&](std::size_t i) { return key_of(a_.objects[xs[i]]); },
            [&](std::size_t k) { return key_of(b_.objects[ys[k]]); });
        // Gathered in reading order first, because the stack needs them the other way round.
        std::vector<step> steps;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // A pair is no difference yet; it is compared when its step is popped.
            if (p.partner[i])
                steps.push_back({change::value, xs[i], ys[*p.partner[i]]});
            else
                steps.push_back({change::removed, xs[i], 0});
        }
        // Added children come after all children of the first dump, as they have no place in its
        // order.
        for (std::uint32_t k = 0; k < ys.size(); ++k)
            if (!p.taken[k])
                steps.push_back({change::added, 0, ys[k]});
        if (!p.in_order)
            out_.push_back(located(change::child_order, a_, i, x));
        // Pushed in reverse so that the first child is on top. Steps 1, 2, 3 go in as 3, 2, 1;
        // step 1 is popped next, and its whole subtree is finished before step 2.
        pending.insert(pending.end(), steps.rbegin(), steps.rend());
    }

    // Names alone pair attributes, hence the 0 in both keys; repeated names pair in order. An
    // attribute found on both sides gives at most one difference, while a change of order is
    // reported once for the object.
    void compare_attributes(std::uint32_t i, std::uint32_t j, std::uint32_t x, std::uint32_t y) {
        const auto xs = a_.attributes_of(a_.objects[x]);
        const auto ys = b_.attributes_of(b_.objects[y]);
        const pairing p = pair_up(
            xs.size(), ys.size(),
            [&](std::size_t n) {
                return match_key{xs[n].name, 0};
            },
            [&](std::size_t k) {
                return match_key{ys[k].name, 0};
            });
        for (std::size_t n = 0; n < xs.size(); ++n) {
            const dump_attribute& attribute = xs[n];
            if (!p.partner[n]) {
                out_.push_back(about_attribute(change::removed, a_, i, x, &attribute, nullptr));
                continue;
            }
            const std::uint32_t k = *p.partner[n];
            // A change of type hides any change of value, since same_value may be called only for
            // equal types.
            if (attribute.type != ys[k].type)
                out_.push_back(about_attribute(change::type, a_, i, x, &attribute, &ys[k]));
            else if (!same_value(a_, attribute, b_, ys[k]))
                out_.push_back(about_attribute(change::value, a_, i, x, &attribute, &ys[k]));
        }
        if (!p.in_order)
            out_.push_back(located(change::attribute_order, a_, i, x));
        // These exist only in the second dump, so the side and the indices j and y are that
        // dump's.
        for (std::uint32_t k = 0; k < ys.size(); ++k)
            if (!p.taken[k])
                out_.push_back(about_attribute(change::added, b_, j, y, nullptr, &ys[k]));
    }

    const dump_model& a_;
    const dump_model& b_;
    std::vector<difference> out_;
};

std::string definition_label(const dump_model& model, std::uint32_t definition) {
    const dump_definition& d = model.definitions[definition];
    std::string label(kind_word(d.kind));
    label += ' ';
    append_visible(label, d.name);
    return label;
}

// Where the difference is, as the text and JSON outputs name it.
std::string path_of(const difference& d) {
    // Only the total has no definition, so this label needs no side.
    if (!d.definition)
        return "Total repository memory";
    std::string path = d.object
                           ? object_path(*d.side, d.side->definitions[*d.definition], *d.object)
                           : definition_label(*d.side, *d.definition);
    // An attribute difference also has its object set, so the name follows the object's path.
    if (d.attribute) {
        path += '/';
        append_visible(path, *d.attribute);
    }
    return path;
}

// Missing and NULL are handled here as whole values; only a present value goes on to
// append_present_value. The model must be the one that the attribute belongs to.
void append_value_text(std::string& out, const dump_model& model, const dump_attribute& a) {
    if (a.state != value_state::present)
        out += a.state == value_state::missing ? "Missing" : "NULL";
    else
        append_present_value(out, model, a, "Missing", ", ", append_real_digits, append_quoted);
}

// The JSON output uses these words as the value of its change field, so altering one alters that
// format as well as the text.
std::string_view change_word(change what) {
    switch (what) {
    case change::added:
        return "added";
    case change::removed:
        return "removed";
    case change::value:
        return "value";
    case change::type:
        return "type";
    case change::memory:
        return "memory";
    case change::total:
        return "total";
    case change::child_order:
        return "order of children";
    case change::attribute_order:
        return "order of attributes";
    }
    // Reached only by a value outside the enumeration, as the cases cover the differences made
    // above.
    return {};
}

void append_figures(std::string& out, const difference& d, std::string_view arrow) {
    append_int(out, d.before_figure);
    out += arrow;
    append_int(out, d.after_figure);
}

} // namespace

// The differences hold pointers into both dumps, so these must stay alive and unchanged while the
// list is used. The two output functions need the same dumps in the same order.
std::vector<difference> diff_dumps(const dump_model& a, const dump_model& b) {
    return differ(a, b).run();
}

// Writes one line for each difference, the path first, and nothing at all for equal dumps.
std::string diff_text(const std::vector<difference>& differences, const dump_model& a,
                      const dump_model& b) {
    std::string out;
    for (const difference& d : differences) {
        out += path_of(d);
        out += ": ";
        switch (d.what) {
        case change::added:
        case change::removed:
            out += change_word(d.what);
            break;
        case change::value:
            // A value difference comes from a pair, so before and after are both set. The old
            // value is read through the first dump and the new one through the second.
            append_value_text(out, a, *d.before);
            out += " -> ";
            append_value_text(out, b, *d.after);
            break;
        case change::type:
            out.append("type ").append(type_word(d.before->type)).append(" -> ");
            out.append(type_word(d.after->type));
            break;
        case change::memory:
            out += "memory ";
            append_figures(out, d, " -> ");
            break;
        case change::total:
            // The path already says what the figure is, so a change from 100 to 120 reads "Total
            // repository memory: 100 -> 120", without the word that memory lines carry.
            append_figures(out, d, " -> ");
            break;
        case change::child_order:
        case change::attribute_order:
            out.append(change_word(d.what)).append(" changed");
            break;
        }
        out += '\n';
    }
    return out;
}

namespace {

// Writes the JSON piece by piece into one string, which take moves out, so an object serves for
// one document.
class diff_json_text {
  public:
    // The document names a single encoding for its strings, so UTF-8 is used only if both dumps
    // allow it; if either does not, the strings of both are written as Latin-1.
    diff_json_text(const dump_model& a, const dump_model& b)
        : a_(a), b_(b),
          encoding_(encoding_for(a) == text_encoding::utf8 && encoding_for(b) == text_encoding::utf8
                        ? text_encoding::utf8
                        : text_encoding::latin1) {}

    std::string take(const std::vector<difference>& differences) {
        out_.append("{\"format\":\"reposit diff\",\"version\":1,\"equal\":")
            .append(differences.empty() ? "true" : "false")
            .append(",\"text_encoding\":\"")
            .append(encoding_word(encoding_))
            .append("\",\"differences\":[");
        for (std::size_t k = 0; k < differences.size(); ++k) {
            // Puts each difference on a line of its own, with a comma before all but the first.
            out_.append(k == 0 ? "\n" : ",\n");
            write(differences[k]);
        }
        out_.append("]}\n");
        return std::move(out_);
    }

  private:
    void string(std::string_view bytes) { append_json_string(out_, bytes, encoding_); }

    void write(const difference& d) {
        out_.append("{\"change\":\"").append(change_word(d.what)).append("\",\"path\":");
        string(path_of(d));
        // The side is set whenever the definition is, so it can be followed here. The total has
        // neither and gets just its path and figures.
        if (d.definition) {
            const dump_definition& definition = d.side->definitions[*d.definition];
            out_.append(",\"kind\":\"")
                .append(kind_word(definition.kind))
                .append("\",\"definition\":");
            string(definition.name);
        }
        if (d.object)
            write_objects(*d.side, *d.object);
        if (d.attribute) {
            out_.append(",\"attribute\":");
            string(*d.attribute);
        }
        // Only attributes of instances are written with values. Paired definitions have the same
        // kind, so the kind on the difference's side holds for both before and after.
        const bool with_values =
            d.definition && d.side->definitions[*d.definition].kind == definition_kind::instance;
        if (d.before)
            write_attribute("before", a_, *d.before, with_values);
        if (d.after)
            write_attribute("after", b_, *d.after, with_values);
        // These two kinds of change have no attributes, so the keys before and after are not
        // written twice. Here they hold plain numbers, elsewhere an object.
        if (d.what == change::memory || d.what == change::total) {
            out_.append(",\"before\":");
            append_int(out_, d.before_figure);
            out_.append(",\"after\":");
            append_int(out_, d.after_figure);
        }
        out_ += '}';
    }

    // Climbs from the object to its root and writes the chain in reverse, so the root comes first
    // and the object itself last. The position goes with each name to tell like-named siblings
    // apart.
    void write_objects(const dump_model& model, std::uint32_t object) {
        std::vector<std::uint32_t> chain;
        for (std::uint32_t at = object; at != no_parent; at = model.objects[at].parent)
            chain.push_back(at);
        out_.append(",\"objects\":[");
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            out_.append(it == chain.rbegin() ? "{\"name\":" : ",{\"name\":");
            string(model.objects[*it].name);
            out_.append(",\"position\":")
                .append(std::to_string(model.objects[*it].position))
                .append("}");
        }
        out_ += ']';
    }

    // The model must be the one that holds the attribute: the first dump for before, the second
    // for after.
    void write_attribute(std::string_view key, const dump_model& model, const dump_attribute& a,
                         bool with_values) {
        out_.append(",\"").append(key).append("\":{");
        append_json_type(out_, model, a, encoding_, with_values);
        out_ += '}';
    }

    const dump_model& a_;
    const dump_model& b_;
    text_encoding encoding_;
    std::string out_;
};

} // namespace

std::string diff_json(const std::vector<difference>& differences, const dump_model& a,
                      const dump_model& b) {
    return diff_json_text(a, b).take(differences);
}

} // namespace reposit_tool
