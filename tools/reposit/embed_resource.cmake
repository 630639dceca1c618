# SPDX-License-Identifier: Apache-2.0
# Turns a file into a C++ source that defines it as a byte array:
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -P embed_resource.cmake
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}
  "// Generated from ${INPUT}: do not edit.\n"
  "#include \"html_view.h\"\n\n"
  "namespace reposit_tool {\n\n"
  "namespace {\nconstexpr char page[] = {\n    ${bytes}};\n} // namespace\n\n"
  "const std::string_view view_page(page, sizeof page);\n\n"
  "} // namespace reposit_tool\n")
