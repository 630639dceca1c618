// SPDX-License-Identifier: Apache-2.0
// Fuzzes the restore of saved files: the input is a definition file, the line "%%%%", then a
// saved file. The definitions are read, the saved file restored; a failed restore must leave
// the repository as it was, and a restore that succeeds must save again to a file that
// restores to the same dump. The repository is checked after each step and must release every
// block when it is closed.
#include "session.h"

#include "core/test_hooks.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view file_marker = "%%%%\n";

// The dump of the whole repository, as bytes.
std::string dump_text() {
    const std::string path = rp_fuzz::scratch_path("fuzz.dump");
    int status = -1;
    rp_dump(path.c_str(), 1, 1, 1, &status);
    rp_fuzz::require(status == 0, "rp_dump failed");
    return rp_test::read_file(path);
}

int restore(const char* file) {
    int status = -1;
    rp_restore(rp_fuzz::directory_variable, file, &status);
    rp_fuzz::require_consistent("rp_restore");
    return status;
}

void delete_every_instance() {
    for (;;) {
        int count = 0, chars = 0, status = 0;
        rp_definitions(RP_INSTANCE, 0, nullptr, 0, nullptr, &count, &chars, &status);
        if (count == 0)
            return;
        int length = 0;
        std::string names(static_cast<std::size_t>(chars) + 1, '\0');
        rp_definitions(RP_INSTANCE, 1, &length, chars, names.data(), &count, &chars, &status);
        names.resize(static_cast<std::size_t>(length));
        rp_delete(names.c_str(), &status);
        rp_fuzz::require(status == 0, "rp_delete of a listed instance failed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rp_fuzz::start_session();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t marker = input.find(file_marker);
    rp_fuzz::write_definition("templates.def", input.substr(0, marker));
    const std::string_view saved = marker == std::string_view::npos
                                       ? std::string_view()
                                       : input.substr(marker + file_marker.size());
    rp_fuzz::write_definition("in.saved", saved);
    int status = -1;
    rp_read(rp_fuzz::directory_variable, "templates.def", &status);
    rp_fuzz::require(status == 0 || status == 2, "rp_read: status " + std::to_string(status));
    const std::string before = dump_text();

    status = restore("in.saved");
    rp_fuzz::require(status >= 0 && status <= 4, "rp_restore: status " + std::to_string(status));
    if (status != 0) {
        rp_fuzz::require(dump_text() == before, "a failed restore left something behind");
    } else {
        const std::string restored = dump_text();
        int saved_status = -1;
        rp_save(rp_fuzz::scratch_path("out.saved").c_str(), nullptr, &saved_status);
        rp_fuzz::require(saved_status == 0, "rp_save of restored instances failed");
        delete_every_instance();
        rp_fuzz::require(restore("out.saved") == 0, "a saved file of restored instances failed");
        rp_fuzz::require(dump_text() == restored, "saved again, the instances came back otherwise");
    }
    rp::test_hooks::close_keeping_messages();
    rp_fuzz::require(rp::test_hooks::live_blocks() == 0,
                     "rp_close left " + std::to_string(rp::test_hooks::live_blocks()) + " blocks");
    return 0;
}
