// SPDX-License-Identifier: Apache-2.0
// Test helper: what rp_indexes tells a caller of the side indexes.
#pragma once

#include "reposit_int/reposit_int.h"

#include <gtest/gtest.h>

namespace rp_test {

struct index_report {
    int in_use = -1, dropped = -1, rebuilt = -1;
};

inline index_report indexes_now() {
    index_report r;
    int status = -1;
    rp_indexes(&r.in_use, &r.dropped, &r.rebuilt, &status);
    EXPECT_EQ(status, 0);
    return r;
}

} // namespace rp_test
