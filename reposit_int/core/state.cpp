// The process-wide state of the repository.
#include "core/state.h"

namespace rp {

repository_state state{};

} // namespace rp
