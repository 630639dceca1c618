// SPDX-License-Identifier: Apache-2.0
// Own process id, a liveness check of another process, and random name suffixes.
#include "processes.h"

#include <chrono>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace reposit_tool {

#ifdef _WIN32

unsigned long own_process() {
    return static_cast<unsigned long>(GetCurrentProcessId());
}

bool process_runs(unsigned long id) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER; // that alone says: no such process
    const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

#else

unsigned long own_process() {
    return static_cast<unsigned long>(getpid());
}

bool process_runs(unsigned long id) {
    return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

#endif

std::string random_suffix() {
    std::random_device entropy;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::mt19937_64 random(entropy() ^ static_cast<unsigned long long>(stamp));
    return std::to_string(random());
}

} // namespace reposit_tool
