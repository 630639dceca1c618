// SPDX-License-Identifier: Apache-2.0
// A test body run in a forked child process, its text coming back through a pipe.
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace rp_test {

child_result run_in_child(const std::function<std::string()>& body) {
    int channel[2];
    if (pipe(channel) != 0)
        return {false, "no pipe"};
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const std::string text = body();
        bool written = true;
        for (std::size_t at = 0; written && at < text.size();) {
            const ssize_t put = write(channel[1], text.data() + at, text.size() - at);
            written = put > 0;
            at += written ? static_cast<std::size_t>(put) : 0;
        }
        close(channel[1]);
        std::exit(written ? 0 : 3);
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int wait_status = 0;
    const bool waited = child > 0 && waitpid(child, &wait_status, 0) == child;
    return {waited && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0, text};
}

} // namespace rp_test
