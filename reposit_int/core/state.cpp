// SPDX-License-Identifier: Apache-2.0
// The process-wide state of the library.
#include "core/state.h"

#include <type_traits>

namespace rp {

static_assert(std::is_trivially_destructible_v<repository_state>);

constinit repository_state state{};

} // namespace rp
