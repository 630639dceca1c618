# SPDX-License-Identifier: Apache-2.0
# The Fortran interface module, compiled from its shipped source as a consumer would, for the
# Fortran examples and test programs. RP_HAVE_FORTRAN tells whether a compiler was found.
include(CheckLanguage)
check_language(Fortran)
if(NOT CMAKE_Fortran_COMPILER)
  message(STATUS "No Fortran compiler: the Fortran programs are not built")
  set(RP_HAVE_FORTRAN OFF)
  return()
endif()
enable_language(Fortran)
set(RP_HAVE_FORTRAN ON)

add_library(reposit_int_fortran_module STATIC
  ${PROJECT_SOURCE_DIR}/reposit_int/fortran/reposit_int.f90)
set_target_properties(reposit_int_fortran_module PROPERTIES
  Fortran_MODULE_DIRECTORY ${PROJECT_BINARY_DIR}/fortran_modules)
target_include_directories(reposit_int_fortran_module INTERFACE
  ${PROJECT_BINARY_DIR}/fortran_modules)
target_link_libraries(reposit_int_fortran_module INTERFACE reposit_int)
