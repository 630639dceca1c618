# SPDX-License-Identifier: Apache-2.0
# Fails when the shared library registers an exit-time destructor: rp_close must be callable
# from any atexit handler, which a destructor run before it would defeat.
execute_process(COMMAND ${NM} -D ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} -D ${LIBRARY} failed: ${result}")
endif()
if(symbols MATCHES "__cxa_atexit")
  message(FATAL_ERROR "${LIBRARY} refers to __cxa_atexit: something has a static destructor")
endif()
