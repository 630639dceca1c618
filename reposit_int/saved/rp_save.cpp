// SPDX-License-Identifier: Apache-2.0
// rp_save: instances with their values written to a file that rp_restore reads back exactly.
#include "reposit_int/reposit_int.h"

#include "core/call_guard.h"
#include "core/lookup.h"
#include "core/messages.h"
#include "core/names.h"
#include "saved/output.h"
#include "saved/saved_files.h"
#include "saved/writer.h"

extern "C" {

// Reads the repository only. The file of that name is replaced in one step once the new one is
// whole, so a full disk or a failing write leaves the earlier file as it was.
void rp_save(const char* file, const char* instance_name, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    const std::string_view wanted = rp::as_name(instance_name);
    const rp_instance* only = nullptr;
    if (!wanted.empty()) {
        only = rp::find_instance(wanted);
        if (!only) {
            rp::rp_message(rp::message::save_no_such_instance, wanted);
            *status = RP_SAVE_NO_SUCH_INSTANCE;
            return;
        }
    }
    rp::saved::aside_file aside(file);
    if (aside.out_of_memory()) {
        *status = RP_STATUS_NO_MEMORY;
        return;
    }
    bool written = false;
    if (aside.stream()) {
        rp::saved::output out(aside.stream());
        rp::saved::write_saved(out, only);
        written = out.finish() && aside.commit();
    }
    if (!written) {
        rp::rp_message(rp::message::save_cannot_write, rp::as_name(file));
        *status = RP_SAVE_NOT_WRITTEN;
    }
}

} // extern "C"
