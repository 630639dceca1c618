// SPDX-License-Identifier: Apache-2.0
// A saved file written aside and moved into place once whole; byte for byte, with "\n" line
// ends on every platform, so that the Linux and Windows builds write the same file.
#pragma once

#include "core/heap.h"

#include <cstdio>

namespace rp::saved {

// A file being written under a name beside `path` (the path, the process id and ".saving"),
// which replaces the file at `path` only when commit() finds every byte written and synced.
// Until then, and after any failure, a file at `path` stays as it was, and the aside file goes
// when this does.
class aside_file {
  public:
    explicit aside_file(const char* path) noexcept;
    ~aside_file();
    aside_file(const aside_file&) = delete;
    aside_file& operator=(const aside_file&) = delete;

    // No memory for the aside file's name: nothing was tried.
    bool out_of_memory() const noexcept { return no_memory_; }
    // The stream to write, or null when the file could not be created.
    std::FILE* stream() const noexcept { return stream_; }

    // Flushes, syncs and closes the stream, then moves the file into place; false, with the
    // aside file removed, when any of it failed.
    bool commit() noexcept;

  private:
    const char* path_;
    heap::scratch_text aside_path_;
    std::FILE* stream_ = nullptr;
    bool no_memory_ = false;
};

} // namespace rp::saved
