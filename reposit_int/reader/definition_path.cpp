// SPDX-License-Identifier: Apache-2.0
// Where a definition file is: the directory an environment variable names and the file name.
#include "reader/definition_path.h"

#include "core/names.h"
#include "core/platform.h"
#include "reader/environment.h"

namespace rp {

heap::scratch_text definition_path(const char* directory_variable,
                                   const char* definition_file) noexcept {
    const std::string_view file = as_name(definition_file);
    if (!directory_variable)
        return heap::scratch_text({file});
    const heap::scratch_text value = environment_value(directory_variable);
    if (!value)
        return heap::scratch_text();
    std::string_view directory = value.view();
    if (!directory.empty() && directory.back() == platform::path_separator)
        directory.remove_suffix(1);
    if (directory.empty())
        return heap::scratch_text({file});
    constexpr char separator[] = {platform::path_separator, '\0'};
    return heap::scratch_text({directory, std::string_view(separator, 1), file});
}

} // namespace rp
