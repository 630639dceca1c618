// SPDX-License-Identifier: Apache-2.0
// The language server's scratch folder: the copies of the editor's unsaved texts that the
// checker reads. Its name carries the server's process id, so that a later server can tell
// the folder of a server that was killed (SIGKILL cannot be caught) and remove it.
#pragma once

#include <string>

namespace reposit_tool {

class scratch_folder {
  public:
    // Removes the folders of servers that no longer run, then makes this one's.
    scratch_folder();
    // Removes the folder with all it holds.
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace reposit_tool
