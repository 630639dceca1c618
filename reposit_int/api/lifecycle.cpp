// SPDX-License-Identifier: Apache-2.0
// rp_initialize and rp_close: the one start and end of the library in a process.
#include "reposit_int/reposit_int.h"

#include "core/call_guard.h"
#include "core/heap.h"
#include "core/platform.h"
#include "core/release.h"
#include "core/state.h"

extern "C" {

// Records built before the first call (by rp_read or rp_new) stay in the repository: the
// lists start empty when the library loads, so nothing is dropped or leaked here.
void rp_initialize(const char* message_file_name, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    if (rp::state.initialised)
        return;
    rp::state.initialised = true;
    rp::state.message_file = rp::platform::create_text_file(message_file_name);
    if (!rp::state.message_file)
        *status = RP_INITIALIZE_NO_MESSAGE_FILE;
}

// Releases whatever the repository holds, also records built before any rp_initialize;
// the initialised flag stays set, so the cycle runs once per process. Everything it touches
// is plain data in the process state, so it runs safely at any point, at exit too. The
// indexes go first: a repository built afterwards starts them afresh. Last, the small blocks'
// chunks go back to the C heap.
void rp_close(void) noexcept {
    const rp::call_guard call;
    if (rp::state.message_file) {
        std::fclose(rp::state.message_file);
        rp::state.message_file = nullptr;
    }
    rp::release_repository();
    rp::heap::give_back_idle_chunks();
}

} // extern "C"
