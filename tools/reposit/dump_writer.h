// Writes a dump_model back as dump text, byte for byte as the library would have written it.
#pragma once

#include "dump_model.h"

#include <string>

namespace reposit_tool {

// The whole dump, with the model's line ends.
std::string write_dump(const dump_model& model);

} // namespace reposit_tool
