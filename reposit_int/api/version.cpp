// SPDX-License-Identifier: Apache-2.0
// rp_version: the version of the library that runs, from the version header it was built with.
#include "reposit_int/reposit_int.h"

extern "C" const char* rp_version(void) noexcept {
    return RP_VERSION_STRING;
}
