// SPDX-License-Identifier: Apache-2.0
// rp_dump: the text image of the repository, each definition with its memory counter.
#include "reposit_int/reposit_int.h"

#include "core/call_guard.h"
#include "core/messages.h"
#include "core/names.h"
#include "core/platform.h"
#include "core/state.h"
#include "dump/definition_block.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace {

// The counters are 32 bits wide and so is their total, which wraps rather than overflows.
std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Writes every definition of one list, in list order, and adds their counters to `total`.
template <class Header>
void write_list(std::FILE* file, const rp::dump::kind_texts& texts, const Header* head,
                bool with_values, std::int32_t& total) noexcept {
    for (const Header* header = head; header; header = header->next) {
        rp::dump::write_definition(file, texts, header->name, header->root, *header->counter,
                                   with_values);
        total = wrapping_sum(total, *header->counter);
    }
}

// Message 31 and status 1: no dump, or not the whole of it, reached the file.
void report_failed_dump(const char* dump_path, int& status) noexcept {
    rp::rp_message(rp::message::cannot_open_dump, rp::as_name(dump_path));
    status = RP_DUMP_NOT_WRITTEN;
}

// Closes the dump file; false when a write or the close itself failed. A file that failed
// stays as far as the system took it: removing it could remove what is not ours (a device,
// a link), and a truncated dump still shows where it stopped.
bool close_written(rp::platform::file_handle file) noexcept {
    const bool written = !std::ferror(file.get());
    return std::fclose(file.release()) == 0 && written;
}

} // namespace

extern "C" {

// Reads the repository only: no counter moves, not even which one is current.
void rp_dump(const char* dump_path, int with_templates, int with_accesses, int with_instances,
             int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    rp::platform::file_handle file(rp::platform::create_text_file(dump_path));
    if (!file) {
        report_failed_dump(dump_path, *status);
        return;
    }
    std::int32_t total = 0;
    if (with_templates)
        write_list(file.get(), rp::dump::template_texts, rp::state.templates, false, total);
    if (with_accesses)
        write_list(file.get(), rp::dump::access_texts, rp::state.accesses, false, total);
    if (with_instances)
        write_list(file.get(), rp::dump::instance_texts, rp::state.instances, true, total);
    std::fprintf(file.get(), "\nTotal repository memory = %d\n", total);
    if (!close_written(std::move(file)))
        report_failed_dump(dump_path, *status);
}

} // extern "C"
