# SPDX-License-Identifier: Apache-2.0
# pip install of the package into a new virtual environment that sees the system's packages,
# without build isolation and without an index, then a user's program run with it.
# cmake -DPYTHON=<python> -DPACKAGE=<python/> -DWORK=<dir> -DPROGRAM=<py> -DMODEL=<def>
#       -P pip_install.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_checked.cmake)
# Every step in WORK, with no library or package of the build tree in sight and no index.
set(isolated ${CMAKE_COMMAND} -E chdir ${WORK} ${CMAKE_COMMAND} -E env
    --unset=REPOSIT_INT_LIBRARY --unset=PYTHONPATH PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB before RELATIVE ${PACKAGE} ${PACKAGE}/*)
run(${isolated} ${PYTHON} -m venv --system-site-packages ${WORK}/venv)
if(EXISTS ${WORK}/venv/Scripts/python.exe)
  set(venv_python ${WORK}/venv/Scripts/python.exe)
else()
  set(venv_python ${WORK}/venv/bin/python)
endif()
run(${isolated} ${venv_python} -m pip install --no-build-isolation --no-index ${PACKAGE})
run(${isolated} ${venv_python} ${PROGRAM} ${MODEL})

file(GLOB after RELATIVE ${PACKAGE} ${PACKAGE}/*)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the install changed the package's folder: ${before} became ${after}")
endif()
