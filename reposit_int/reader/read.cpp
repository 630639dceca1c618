// rp_read: reads one definition file into the repository, then binds every access and
// instance to its template.
#include "reposit_int/reposit_int.h"

#include "reader/definition_path.h"
#include "reader/definition_reader.h"
#include "reader/line_source.h"

#include "core/binding.h"
#include "core/indexes.h"
#include "core/lookup.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/platform.h"
#include "core/state.h"

#include <memory>

namespace rp {

namespace {

struct file_closer {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

// A tree whose objects all carry their template's strings would only be walked: of binding
// it again, only the template link is left to set, and that comes out the same.
template <class Header> void bind_all(Header* head) noexcept {
    for (Header* header = head; header; header = header->next) {
        memory::make_current(header->counter);
        if (index::fully_bound(header->root))
            header->templ = find_template_by_root(header->root->name);
        else
            bind_tree(header);
    }
}

// A file that could not be opened or read to its end.
void report_unreadable(const std::string& path, int& status) noexcept {
    rp_message(message::cannot_open_definition, 0, path, {}, {});
    status = 1;
}

// Every access and instance of the repository, from earlier files and rp_new too.
void binding_pass() noexcept {
    bind_all(state.instances);
    bind_all(state.accesses);
}

} // namespace

} // namespace rp

extern "C" void rp_read(const char* directory_variable, const char* definition_file,
                        int* status) noexcept {
    *status = 0;
    const std::string path = rp::definition_path(directory_variable, definition_file);
    if (rp::already_handled(path))
        return;
    const rp::file_handle file(rp::platform::open_text_file(path.c_str()));
    if (!file) {
        rp::report_unreadable(path, *status);
        return;
    }
    rp::reader_state.line_counter = 0;
    rp::definition_reader reader(path);
    rp::line_source lines(file.get());
    for (std::string_view line; lines.next(line);)
        reader.handle_line(line);
    // A file whose read fails is handled as if it had ended there, then reported as one that
    // could not be read: the lines before the failure stay, and so do their messages.
    if (lines.failed())
        rp::report_unreadable(path, *status);
    else if (reader.reported())
        *status = 2;
    rp::binding_pass();
}
