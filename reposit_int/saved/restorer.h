// SPDX-License-Identifier: Apache-2.0
// The instances of a saved file made again, line by line, each object bound to its template
// as it is made; after any fault every instance made so far is released, so that nothing of
// the file stays and no counter has moved.
#pragma once

#include "core/constructors.h"
#include "core/records.h"
#include "saved/line_reader.h"

#include <cstdint>
#include <string_view>

namespace rp::saved {

// The statuses of rp_restore.
enum class restore_status : int {
    done = RP_STATUS_OK,
    not_read = RP_RESTORE_NOT_READ,
    malformed = RP_RESTORE_MALFORMED,
    does_not_fit = RP_RESTORE_DOES_NOT_FIT,
    instance_exists = RP_RESTORE_INSTANCE_EXISTS,
    no_memory = RP_STATUS_NO_MEMORY,
};

// Restores every instance of the file whose lines `lines` gives, the file at `path` (for the
// messages), with its message for a fault; all or nothing.
restore_status restore_file(line_reader& lines, std::string_view path) noexcept;

} // namespace rp::saved
