// The process-wide state of the repository: list heads, the message file, the current counter.
#pragma once

#include "core/records.h"

#include <cstdint>
#include <cstdio>

namespace rp {

struct repository_state {
    bool initialised;              // set by the first rp_initialize, never cleared
    rp_template* templates;        // template list head
    rp_access* accesses;           // access list head
    rp_instance* instances;        // instance list head
    rp_read_file* read_files;      // paths rp_read has handled
    std::FILE* message_file;       // open diagnostics stream, or null
    std::int32_t* current_counter; // counter charged by constructors and releases
};

// Zero at load time, like every other process-wide variable of the library.
extern repository_state state;

} // namespace rp
