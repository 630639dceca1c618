// SPDX-License-Identifier: Apache-2.0
// rp_restore: the instances of a saved file made again, exactly as they were saved.
#include "reposit_int/reposit_int.h"

#include "core/call_guard.h"
#include "core/messages.h"
#include "core/platform.h"
#include "reader/definition_path.h"
#include "saved/line_reader.h"
#include "saved/restorer.h"

extern "C" {

// Joins the directory variable's path and the file name, opens the result, and lets restore_file
// take the instances from a line reader over the stream; its result becomes the status unchanged.
// A failure before that sets its own status and returns with no line read.
void rp_restore(const char* directory_variable, const char* file, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    const rp::heap::scratch_text path = rp::definition_path(directory_variable, file);
    if (!path) {
        *status = RP_STATUS_NO_MEMORY;
        return;
    }
    // Declared before the reader, so the handle outlives it.
    const rp::platform::file_handle stream(rp::platform::open_binary_file(path.c_str()));
    if (!stream) {
        rp::rp_message(rp::message::restore_cannot_read, path.view());
        *status = RP_RESTORE_NOT_READ;
        return;
    }
    rp::saved::line_reader lines(stream.get());
    *status = static_cast<int>(rp::saved::restore_file(lines, path.view()));
}

} // extern "C"
