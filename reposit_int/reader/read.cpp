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

extern "C" void rp_read(const char* directory_variable, const char* definition_file,
                        int* status) noexcept {
    *status = 0;
    const rp::heap::scratch_text path = rp::definition_path(directory_variable, definition_file);
    if (rp::already_handled(path.view()))
        return;
    const rp::platform::file_handle file(rp::platform::open_text_file(path.c_str()));
    if (!file) {
        rp::rp_message(rp::message::cannot_open_definition, 0, path.view(), {}, {});
        *status = 1;
        return;
    }
    rp::state.reader.line_counter = 0;
    rp::definition_reader reader(path.view());
    rp::line_source lines(file.get());
    for (std::string_view line; lines.next(line);)
        reader.handle_line(line);
    if (reader.reported())
        *status = 2;
    rp::bind_all_definitions();
}
