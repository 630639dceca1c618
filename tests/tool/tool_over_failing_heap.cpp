// SPDX-License-Identifier: Apache-2.0
// The reposit tool over the library's static archive, with every library allocation from the
// k-th on failing: tool_over_failing_heap K ARGUMENTS... runs `reposit ARGUMENTS...`.
#include "core/test_hooks.h"
#include "run.h"

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2)
        return 99;
    rp::test_hooks::fail_allocations_from(std::atoll(argv[1]));
    argv[1] = argv[0];
    return reposit_tool::run(argc - 1, argv + 1);
}
