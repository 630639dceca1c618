# SPDX-License-Identifier: Apache-2.0
# Installation: the library with its SONAME, the C and C++ headers, the Fortran interface module source,
# the reposit tool with its manual page, the licence, a CMake package, a pkg-config file and the
# editor files.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(RP_FORTRAN_MODULE_DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/reposit_int)
set(RP_PACKAGE_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/reposit_int)
set(RP_LICENSE_DESTINATION ${CMAKE_INSTALL_DOCDIR})

target_include_directories(reposit_int PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS reposit_int EXPORT reposit_intTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(NOT WIN32)
  set_target_properties(reposit PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()
install(TARGETS reposit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${RP_LICENSE_DESTINATION})
install(FILES ${PROJECT_SOURCE_DIR}/docs/reposit.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/reposit_int/reposit_int.h
  ${PROJECT_SOURCE_DIR}/reposit_int/reposit_int.hpp
  ${PROJECT_BINARY_DIR}/generated/reposit_int_version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/reposit_int)
install(FILES ${PROJECT_SOURCE_DIR}/reposit_int/fortran/reposit_int.f90
  DESTINATION ${RP_FORTRAN_MODULE_DESTINATION})

install(EXPORT reposit_intTargets NAMESPACE reposit_int:: DESTINATION ${RP_PACKAGE_DESTINATION})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/reposit_intConfig.cmake.in
  ${PROJECT_BINARY_DIR}/reposit_intConfig.cmake
  INSTALL_DESTINATION ${RP_PACKAGE_DESTINATION}
  PATH_VARS RP_FORTRAN_MODULE_DESTINATION RP_LICENSE_DESTINATION)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/reposit_intConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/reposit_intConfig.cmake
  ${PROJECT_BINARY_DIR}/reposit_intConfigVersion.cmake DESTINATION ${RP_PACKAGE_DESTINATION})

file(RELATIVE_PATH RP_PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig
  ${CMAKE_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/reposit_int.pc.in ${PROJECT_BINARY_DIR}/reposit_int.pc
  @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/reposit_int.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The editor files in share/reposit_int/editors/, where docs/editors.md sends users: the Neovim
# and Emacs files, and the VS Code extension's .vsix when it was packed before the install,
# beside them: by script/vsix in build/vscode, or by npm run package in editors/vscode (the
# one of script/vsix where both are); its name comes from the package.json.
set(RP_EDITORS_DESTINATION ${CMAKE_INSTALL_DATADIR}/reposit_int/editors)
install(FILES ${PROJECT_SOURCE_DIR}/editors/neovim/reposit.lua
  DESTINATION ${RP_EDITORS_DESTINATION}/neovim)
install(FILES ${PROJECT_SOURCE_DIR}/editors/emacs/reposit-mode.el
  DESTINATION ${RP_EDITORS_DESTINATION}/emacs)
set(rp_vscode_manifest ${PROJECT_SOURCE_DIR}/editors/vscode/package.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rp_vscode_manifest})
file(READ ${rp_vscode_manifest} rp_vscode_package)
string(JSON rp_vscode_name GET ${rp_vscode_package} name)
string(JSON rp_vscode_version GET ${rp_vscode_package} version)
set(rp_vsix ${rp_vscode_name}-${rp_vscode_version}.vsix)
set(RP_VSCODE_VSIX ${PROJECT_SOURCE_DIR}/editors/vscode/${rp_vsix})
install(FILES ${RP_VSCODE_VSIX} ${PROJECT_SOURCE_DIR}/build/vscode/${rp_vsix}
  DESTINATION ${RP_EDITORS_DESTINATION} OPTIONAL)
