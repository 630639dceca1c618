// SPDX-License-Identifier: Apache-2.0
// A check of the whole repository against its own invariants, for tests and fuzzers.
#pragma once

#include <string>
#include <vector>

namespace rp {

// Every broken invariant, described in one line each; empty when the repository is sound:
// memory counters equal the charges recomputed from the records, every object carries the
// tag, parent, child and sibling links agree, bound accesses and instances share their
// template's name strings, no two definitions of one kind share a name,
// the current memory counter is that of a definition in the repository, or none, and the
// side indexes agree with the records.
std::vector<std::string> consistency_problems();

} // namespace rp
