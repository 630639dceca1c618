# SPDX-License-Identifier: Apache-2.0
# The release: documentation and examples in share/, on Windows stripped binaries with their
# debug information in separate files (DWARF for gdb, and PDB files where clang built them),
# and a ZIP archive of the installed tree (the target `package`;
# reposit_int-<version>-win64.zip from the windows preset).
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(EXISTS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/docs)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
endif()
# The examples as a caller reads them, with the consumer project's CMakeLists.txt; the one on
# top belongs to this project's build.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  REGEX "/examples/CMakeLists\\.txt$" EXCLUDE)

if(WIN32)
  # On top of the archive: what is in it and how Visual Studio and Intel Fortran use it (in
  # Windows line ends, for Notepad), and the licence.
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_readme.txt ${PROJECT_BINARY_DIR}/README.txt
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  foreach(target reposit_int reposit)
    install(CODE "
      set(binary \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\")
      execute_process(COMMAND \"${CMAKE_COMMAND}\" -DOBJCOPY=${CMAKE_OBJCOPY} -DSTRIP=${CMAKE_STRIP}
        -DBINARY=\${binary} -P \"${PROJECT_SOURCE_DIR}/cmake/split_debug_info.cmake\"
        COMMAND_ERROR_IS_FATAL ANY)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \${binary}.debug)")
    # CodeView in a PDB beside the binary, which the Visual Studio debugger reads.
    if(RP_WINDOWS_PDB)
      install(FILES $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pdb
        DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME})
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "In-memory repository of hierarchical typed data")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
