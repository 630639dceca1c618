// SPDX-License-Identifier: Apache-2.0
// A test body run in a forked child process (POSIX only): the library's state, a planned
// fault or a resource limit stays in the child, and the text it gives comes back.
#pragma once

#include <functional>
#include <string>

namespace rp_test {

struct child_result {
    bool exited_cleanly;
    std::string text;
};

// Runs `body` in a child process; the text it returns comes back through a pipe. The child
// ends with a normal exit, so that the leak checkers look at it too.
child_result run_in_child(const std::function<std::string()>& body);

} // namespace rp_test
