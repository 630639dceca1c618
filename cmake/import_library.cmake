# SPDX-License-Identifier: Apache-2.0
# What Visual Studio and Intel Fortran link against: the DLL's export list as a module
# definition file, reposit_int.def, and an import library in Microsoft's format,
# reposit_int.lib, both beside the GNU import library libreposit_int.dll.a.
find_program(RP_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool
  DOC "llvm-dlltool, which writes import libraries in Microsoft's format")

set(rp_def ${PROJECT_BINARY_DIR}/reposit_int/reposit_int.def)
set(rp_lib ${PROJECT_BINARY_DIR}/reposit_int/reposit_int.lib)
target_link_options(reposit_int PRIVATE "LINKER:--output-def,${rp_def}")
install(FILES ${rp_def} DESTINATION ${CMAKE_INSTALL_LIBDIR})

if(NOT RP_LLVM_DLLTOOL)
  message(WARNING "llvm-dlltool not found: reposit_int.lib is not made")
  return()
endif()
# The linker writes the .def each time it links the DLL.
add_custom_command(OUTPUT ${rp_lib}
  COMMAND ${RP_LLVM_DLLTOOL} -m i386:x86-64 -d ${rp_def} -D $<TARGET_FILE_NAME:reposit_int>
          -l ${rp_lib}
  DEPENDS reposit_int $<TARGET_FILE:reposit_int>
  COMMENT "Import library reposit_int.lib"
  VERBATIM)
add_custom_target(reposit_int_import_library ALL DEPENDS ${rp_lib})
set(RP_IMPORT_LIBRARY ${rp_lib})
install(FILES ${rp_lib} DESTINATION ${CMAKE_INSTALL_LIBDIR})
