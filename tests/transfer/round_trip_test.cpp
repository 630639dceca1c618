// SPDX-License-Identifier: Apache-2.0
// Random repositories: whatever is stored through an access reads back exactly through it,
// and deep trees transfer without running out of stack.
#include "transfer_fixture.h"

#include "reposit_int/reposit_int.h"

#include "core/binding.h"
#include "core/consistency.h"
#include "core/constructors.h"
#include "core/heap.h"
#include "core/memory.h"
#include "core/names.h"
#include "core/release.h"
#include "core/test_hooks.h"

#include <algorithm>
#include <limits>
#include <random>
#include <string>

namespace transfer_test {
namespace {

// Builds templates with random trees and attributes, accesses that select random parts of
// them, and instances of random shape (repeated objects in random sibling order, some
// attributes left out or typed differently from the template).
class random_repository {
  public:
    // The one engine drives every choice in the repository and the stored values, so a failing
    // seed builds the same case again with the same standard library. Adding, dropping or
    // reordering a draw changes everything that follows it.
    explicit random_repository(unsigned seed) : rng_(seed) {}

    // Both ends are included and low must not exceed high, so an index into a container needs size
    // - 1 as its upper end.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    rp_template* add_template(const std::string& name) {
        rp_template* t = rp::append_template(name);
        t->root = rp::make_root_object(t, "R_" + name);
        std::vector<rp_object*> objects{t->root};
        // The tree has one to eight objects. Each parent is drawn from the objects already made,
        // and the countdown gives each child a name of its own within the template.
        for (int j = pick(0, 7); j > 0; --j) {
            rp_object* parent = objects[static_cast<std::size_t>(pick(0, int(objects.size()) - 1))];
            objects.push_back(rp::make_child_object(t, parent, name + "_O" + std::to_string(j),
                                                    rp::append_position));
        }
        // Attribute names are unique within an object but come back in other objects, so a walk
        // that matched names across objects would be caught.
        for (rp_object* o : objects)
            for (int k = pick(0, 4); k > 0; --k)
                rp::add_attribute(t, o, "a" + std::to_string(k), rp::attr_type(pick(1, 6)));
        return t;
    }

    // An access takes each child of the template at most once and keeps the template's attribute
    // types.
    rp_access* add_access(const std::string& name, const rp_template* t) {
        return add_view(rp::append_access(name), t, /*instance=*/false);
    }

    rp_instance* add_instance(const std::string& name, const rp_template* t) {
        return add_view(rp::append_instance(name), t, /*instance=*/true);
    }

    // Values for every attribute the walk serves, in its order, with random counts.
    arrays random_store(const std::vector<rp_attribute*>& served) {
        arrays s;
        // The full int range can be used because an attribute keeps its value as a double, which
        // holds every 32-bit integer exactly.
        auto some_int = [&] {
            return pick(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        };
        // Scaling by a power of two from -60 to 60 spreads the magnitudes; the values are later
        // compared for exact equality.
        auto some_real = [&] {
            return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng_), pick(-60, 60));
        };
        // Scalars and array elements share one sequence, so the order of the served attributes
        // decides where each value lands. An integer 9 followed by an intarray of three gives four
        // ints and one int count of 3.
        for (const rp_attribute* a : served) {
            switch (rp::attr_type(a->type)) {
            case rp::attr_type::integer:
            case rp::attr_type::enumeration:
                s.ints.push_back(some_int());
                break;
            case rp::attr_type::real:
                s.reals.push_back(some_real());
                break;
            case rp::attr_type::string:
                // A string of length zero still adds a count entry. The bytes may include zero, so
                // only the count tells where a string ends.
                s.char_counts.push_back(pick(0, 6));
                for (int k = s.char_counts.back(); k > 0; --k)
                    s.chars.push_back(static_cast<char>(pick(0, 255)));
                break;
            case rp::attr_type::intarray:
                s.int_counts.push_back(pick(0, 6));
                for (int k = s.int_counts.back(); k > 0; --k)
                    s.ints.push_back(some_int());
                break;
            case rp::attr_type::realarray:
                s.real_counts.push_back(pick(0, 6));
                for (int k = s.real_counts.back(); k > 0; --k)
                    s.reals.push_back(some_real());
                break;
            default:
                break;
            }
        }
        return s;
    }

    std::mt19937& engine() { return rng_; }

  private:
    // A root of the template's root name, a random copy of the template tree below it, bound.
    template <class Header> Header* add_view(Header* header, const rp_template* t, bool instance) {
        header->root = rp::make_root_object(header, t->root->name);
        copy_into(header, header->root, t->root, instance);
        // Binding comes last, when the whole copied tree is in place.
        rp::bind_tree(header);
        return header;
    }

    void copy_into(rp::memory::owner owner, rp_object* target, const rp_object* model,
                   bool instance) {
        std::vector<const rp_attribute*> attributes;
        for (const rp_attribute* a = model->attributes; a; a = a->next)
            attributes.push_back(a);
        // Shuffling gives accesses and instances different attribute orders, so a transfer that
        // followed the instance's order instead of the access's would show up.
        std::shuffle(attributes.begin(), attributes.end(), rng_);
        for (const rp_attribute* a : attributes) {
            if (!chance(0.7))
                continue;
            std::int32_t type = a->type;
            if (instance && chance(0.15))
                type = pick(1, 6); // instances name their own types
            rp::add_attribute(owner, target, a->name, rp::attr_type(type));
        }
        // Counts the children of all names made so far under this target. The position is drawn
        // from 0 up to that number: the first child can only go to 0, the second to 0 or 1, so
        // copies of different names end up interleaved.
        int children = 0;
        for (const rp_object* c = model->first_child; c; c = c->next_sibling) {
            const int copies = instance ? pick(0, 3) : (chance(0.75) ? 1 : 0);
            for (int k = 0; k < copies; ++k)
                copy_into(owner, rp::make_child_object(owner, target, c->name, pick(0, children++)),
                          c, instance);
        }
    }

    std::mt19937 rng_;
};

// The attributes a transfer serves, in order, straight from the definition of the walk.
void served_by_walk(rp_object* i, const rp_object* a, std::vector<rp_attribute*>& out) {
    // The access sets the order, and each selector serves at most the first attribute of that
    // name; a selector the instance lacks adds nothing. The instance's attribute is collected, so
    // its own type decides what is stored.
    for (const rp_attribute* selector = a->attributes; selector; selector = selector->next)
        for (rp_attribute* attribute = i->attributes; attribute; attribute = attribute->next)
            if (attribute->name == selector->name) {
                out.push_back(attribute);
                break;
            }
    if (!a->first_child || !i->first_child)
        return;
    // Access children form the outer loop: with P, Q in the access and Q1, P1, Q2 in the instance,
    // the order is P1, Q1, Q2. Sibling names in an access are unique here, so no attribute is
    // served twice and the byte sums count each buffer once.
    for (const rp_object* ca = a->first_child; ca; ca = ca->next_sibling)
        for (rp_object* ci = i->first_child; ci; ci = ci->next_sibling)
            if (rp::same_name(ci->name, ca->name))
                served_by_walk(ci, ca, out);
}

// For an attribute that has a buffer, value holds the element count.
long long buffer_bytes(const std::vector<rp_attribute*>& attributes) {
    long long bytes = 0;
    for (const rp_attribute* a : attributes)
        if (a->data)
            bytes += rp::value_buffer_bytes(a->type, static_cast<long long>(a->value));
    return bytes;
}

// What the buffers should take after a store: a string needs one byte more than its length, an
// empty one nothing, and scalars have no buffer. Character counts {5, 0}, int count {3} and real
// count {2} give 6 + 12 + 16 = 34.
long long buffer_bytes(const arrays& s) {
    long long bytes = 0;
    for (int n : s.char_counts)
        bytes += n > 0 ? n + 1 : 0;
    for (int n : s.int_counts)
        bytes += 4LL * n;
    for (int n : s.real_counts)
        bytes += 8LL * n;
    return bytes;
}

class RoundTrip : public ::testing::TestWithParam<unsigned> {};

// Six instances meet six accesses in each round; two of the six fit an instance by template, and
// the other four must be refused with status 3.
TEST_P(RoundTrip, StoredValuesReadBackExactly) {
    random_repository repo(GetParam());
    std::vector<std::pair<rp_instance*, rp_template*>> instances;
    std::vector<std::pair<rp_access*, rp_template*>> accesses;
    for (int t = 0; t < 3; ++t) {
        const std::string name = "T" + std::to_string(t);
        rp_template* templ = repo.add_template(name);
        for (int k = 0; k < 2; ++k) {
            accesses.emplace_back(repo.add_access(name + "A" + std::to_string(k), templ), templ);
            instances.emplace_back(repo.add_instance(name + "I" + std::to_string(k), templ), templ);
        }
    }
    // Later rounds store over buffers left by earlier ones, with new counts, so replacing a buffer
    // is tested as well as creating one.
    for (int round = 0; round < 4; ++round) {
        for (auto [instance, instance_template] : instances) {
            std::shuffle(accesses.begin(), accesses.end(), repo.engine());
            for (auto [access, access_template] : accesses) {
                SCOPED_TRACE(std::string(instance->name) + " " + access->name);
                if (instance_template != access_template) {
                    // One integer is supplied because a call without value space returns 0 before
                    // it looks up anything.
                    EXPECT_EQ(put(instance->name, access->name, {{1}, {}, {}, {}, {}, {}}), 3);
                    EXPECT_EQ(get_size(instance->name, access->name).status, 3);
                    continue;
                }
                std::vector<rp_attribute*> served;
                served_by_walk(instance->root, access->root, served);
                const arrays stored = repo.random_store(served);
                // Taken before the store, which replaces these buffers and their counts.
                const long long buffer_bytes_before = buffer_bytes(served);
                const long long before = *instance->counter;
                ASSERT_EQ(put(instance->name, access->name, stored), 0);
                if (stored.ints.empty() && stored.reals.empty() && stored.chars.empty()) {
                    // Without values the call returns at once: even zero counts change nothing.
                    EXPECT_EQ(*instance->counter, before);
                    // Values of an earlier round may still be in place, so a retrieval need not
                    // match the empty store.
                    continue;
                }
                // Old buffers are given back and new ones charged: from 1000, with 34 bytes
                // replaced by 20, the counter must reach 986.
                EXPECT_EQ(*instance->counter, before - buffer_bytes_before + buffer_bytes(stored));

                const size_answer size = get_size(instance->name, access->name);
                ASSERT_EQ(size.status, 0);
                EXPECT_EQ(size.sizes, sizes_of(stored));
                arrays fetched = sentinels(size.sizes);
                ASSERT_EQ(get(instance->name, access->name, fetched), 0);
                EXPECT_EQ(fetched, stored);
            }
        }
    }
    // The consistency check needs the repository still open; the block count can only be zero once
    // it is closed.
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
}

// The upper end is excluded, so the seeds are 1 to 20.
INSTANTIATE_TEST_SUITE_P(Seeds, RoundTrip, ::testing::Range(1u, 21u));

// A chain of 100,000 objects and then a sibling of its top: the walk goes all the way down,
// climbs all the way back and still serves the sibling, in order.
TEST(DeepTree, TransfersWithoutRecursion) {
    constexpr int depth = 100000;
    rp_template* t = rp::append_template("Deep");
    t->root = rp::make_root_object(t, "Top");
    auto build = [](rp::memory::owner owner, rp_object* root) {
        rp_object* at = root;
        for (int k = 0; k < depth; ++k) {
            at = rp::make_child_object(owner, at, "L" + std::to_string(k), rp::append_position);
            rp::add_attribute(owner, at, "v", rp::attr_type::integer);
        }
        // Appended after the chain, Side is the root's second child and is served last.
        rp::add_attribute(owner, rp::make_child_object(owner, root, "Side", rp::append_position),
                          "v", rp::attr_type::integer);
    };
    build(t, t->root);
    rp_access* a = rp::append_access("DeepView");
    a->root = rp::make_root_object(a, "Top");
    build(a, a->root);
    rp::bind_tree(a);
    rp_instance* i = rp::append_instance("DeepData");
    i->root = rp::make_root_object(i, "Top");
    build(i, i->root);
    rp::bind_tree(i);

    arrays stored;
    // One value for each chain object and one for Side: L0 gets 1 and Side gets 100,001.
    for (int k = 0; k <= depth; ++k)
        stored.ints.push_back(k + 1);
    ASSERT_EQ(put("DeepData", "DeepView", stored), 0);
    // Looks at Side directly, since a store and a retrieval that shared the same wrong order would
    // still agree with each other.
    EXPECT_EQ(i->root->first_child->next_sibling->attributes->value, depth + 1);
    arrays fetched = sentinels(sizes_of(stored));
    ASSERT_EQ(get("DeepData", "DeepView", fetched), 0);
    EXPECT_EQ(fetched, stored);
}

} // namespace
} // namespace transfer_test
