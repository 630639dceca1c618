# SPDX-License-Identifier: Apache-2.0
# run(<command> <args>...): runs a command in a -P script and stops the script, showing the
# command and its output, when it fails.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "failed (${code}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()
