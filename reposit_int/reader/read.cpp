// SPDX-License-Identifier: Apache-2.0
// rp_read: reads one definition file into the repository, then binds every access and
// instance to its template.
#include "reposit_int/reposit_int.h"

#include "reader/definition_path.h"
#include "reader/definition_reader.h"
#include "reader/line_batch.h"
#include "reader/line_source.h"

#include "core/binding.h"
#include "core/call_guard.h"
#include "core/messages.h"
#include "core/platform.h"
#include "core/read_files.h"
#include "core/state.h"

#include <cerrno>

namespace rp {

namespace {

// A file that could not be opened or read to its end.
void report_unreadable(std::string_view path, int& status) noexcept {
    rp_message(message::cannot_open_definition, 0, path, {}, {});
    status = RP_READ_NOT_OPENED;
}

} // namespace

} // namespace rp

extern "C" void rp_read(const char* directory_variable, const char* definition_file,
                        int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    const rp::heap::scratch_text path = rp::definition_path(directory_variable, definition_file);
    if (!path) {
        *status = RP_STATUS_NO_MEMORY;
        return;
    }
    if (rp::handled_before(path.view()))
        return;
    // A path is noted as handled only once its opening has come to an end for any reason but
    // a want of memory, so that a later call can still read it.
    errno = 0;
    const rp::platform::file_handle file(rp::platform::open_text_file(path.c_str()));
    if ((!file && errno == ENOMEM) || !rp::note_handled(path.view())) {
        *status = RP_STATUS_NO_MEMORY;
        return;
    }
    if (!file) {
        rp::report_unreadable(path.view(), *status);
        return;
    }
    rp::state.reader.line_counter = 0;
    rp::definition_reader reader(path.view());
    rp::line_source lines(file.get());
    rp::line_batch batch;
    while (batch.fill(lines))
        if (!reader.handle_lines(batch.lines()))
            break;
    // A file whose read fails is handled as if it had ended there, then reported as one that
    // could not be read: the lines before the failure stay, and so do their messages. So is
    // one whose next record the heap could not hold, reported in the status alone.
    if (reader.out_of_memory())
        *status = RP_STATUS_NO_MEMORY;
    else if (lines.failed())
        rp::report_unreadable(path.view(), *status);
    else if (reader.reported())
        *status = RP_READ_REPORTED;
    rp::bind_all_definitions();
}
