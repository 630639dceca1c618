# SPDX-License-Identifier: Apache-2.0
# Windows resources: a version resource in the DLL and in the tool, from the project version,
# and the tool's application manifest.
enable_language(RC)

# rp_add_version_resource(<target> <description> [MANIFEST <file.in>]): compiles a version
# resource (and the manifest, configured first) into <target>.
function(rp_add_version_resource target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "MANIFEST" "")
  set(RP_RC_DOTTED_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  string(REPLACE "." "," RP_RC_VERSION ${RP_RC_DOTTED_VERSION})
  set(RP_RC_DESCRIPTION ${description})
  set(RP_RC_NAME ${target})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(RP_RC_FILETYPE VFT_APP)
    set(RP_RC_FILE_NAME ${target}.exe)
  else()
    set(RP_RC_FILETYPE VFT_DLL)
    set(RP_RC_FILE_NAME ${target}.dll)
  endif()
  set(RP_RC_MANIFEST "")
  set(dir ${PROJECT_BINARY_DIR}/resources/${target})
  if(arg_MANIFEST)
    configure_file(${arg_MANIFEST} ${dir}/${target}.manifest @ONLY)
    # 1 is the manifest that the loader reads when it starts a program; 24 is RT_MANIFEST.
    set(RP_RC_MANIFEST "1 24 \"${dir}/${target}.manifest\"")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${dir}/version.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/version.rc)
endfunction()

rp_add_version_resource(reposit_int "reposit_int repository of hierarchical typed data")
rp_add_version_resource(reposit "reposit: checks and dumps reposit_int definition files"
  MANIFEST ${PROJECT_SOURCE_DIR}/tools/reposit/reposit.exe.manifest.in)
