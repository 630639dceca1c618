# SPDX-License-Identifier: Apache-2.0
# The package's bulk allocation helper (reposit/_bulk.c) for the tests and the benchmark that
# run the package from the source tree; pip builds its own in setup.py. Included by both.
if(NOT TARGET reposit_python_bulk)
  add_library(reposit_python_bulk SHARED ${CMAKE_CURRENT_LIST_DIR}/reposit/_bulk.c)
  # One place in every build tree, whichever of the two defines it: build/python.
  set_target_properties(reposit_python_bulk PROPERTIES OUTPUT_NAME reposit_bulk
                        C_VISIBILITY_PRESET hidden
                        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/python
                        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/python)
endif()
