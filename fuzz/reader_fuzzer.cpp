// SPDX-License-Identifier: Apache-2.0
// Fuzzes the definition reader: the input is one or more definition files, cut apart at the
// line "%%%%", read in order, then dumped; the repository is checked after each step and
// must release every block when it is closed.
#include "session.h"

#include "core/heap.h"
#include "core/test_hooks.h"
#include "reader/definition_reader.h"
#include "reposit_int/reposit_int.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view file_marker = "%%%%\n";
constexpr int most_files = 16;

void read_file(int number, std::string_view bytes) {
    const std::string name = "f" + std::to_string(number) + ".def";
    rp_fuzz::write_definition(name, bytes);
    int status = -1;
    rp_read(rp_fuzz::directory_variable, name.c_str(), &status);
    rp_fuzz::require(status == 0 || status == 2,
                     "rp_read of an existing file: status " + std::to_string(status));
    rp_fuzz::require_consistent("rp_read");
}

// rp_close releases the whole repository and may run any number of times; the message file
// is kept aside so that the next input's messages are still written. The open kind outlives
// a close by design, so it is cleared to keep inputs independent.
void empty_repository() {
    rp::test_hooks::close_keeping_messages();
    rp_fuzz::require(rp::test_hooks::live_blocks() == 0,
                     "rp_close left " + std::to_string(rp::test_hooks::live_blocks()) + " blocks");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rp_fuzz::start_session();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int number = 0; number < most_files; ++number) {
        const std::size_t marker = input.find(file_marker);
        read_file(number, input.substr(0, marker));
        if (marker == std::string_view::npos)
            break;
        input.remove_prefix(marker + file_marker.size());
    }
    int status = -1;
    rp_dump(rp_fuzz::null_device, 1, 1, 1, &status);
    rp_fuzz::require(status == 0, "rp_dump failed");
    rp_fuzz::require_consistent("rp_dump");
    empty_repository();
    return 0;
}
