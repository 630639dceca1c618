// rp_read: reads one definition file into the repository, then binds every access and
// instance to its template.
#include "reposit_int/reposit_int.h"

#include "reader/definition_path.h"
#include "reader/definition_reader.h"
#include "reader/line_source.h"

#include "core/binding.h"
#include "core/messages.h"
#include "core/platform.h"
#include "core/read_files.h"
#include "core/state.h"

namespace rp {

namespace {

// A file that could not be opened or read to its end.
void report_unreadable(std::string_view path, int& status) noexcept {
    rp_message(message::cannot_open_definition, 0, path, {}, {});
    status = 1;
}

} // namespace

} // namespace rp

extern "C" void rp_read(const char* directory_variable, const char* definition_file,
                        int* status) noexcept {
    *status = 0;
    const rp::heap::scratch_text path = rp::definition_path(directory_variable, definition_file);
    if (rp::already_handled(path.view()))
        return;
    const rp::platform::file_handle file(rp::platform::open_text_file(path.c_str()));
    if (!file) {
        rp::report_unreadable(path.view(), *status);
        return;
    }
    rp::state.reader.line_counter = 0;
    rp::definition_reader reader(path.view());
    rp::line_source lines(file.get());
    for (std::string_view line; lines.next(line);)
        reader.handle_line(line);
    // A file whose read fails is handled as if it had ended there, then reported as one that
    // could not be read: the lines before the failure stay, and so do their messages.
    if (lines.failed())
        rp::report_unreadable(path.view(), *status);
    else if (reader.reported())
        *status = 2;
    rp::bind_all_definitions();
}
