# SPDX-License-Identifier: Apache-2.0
# Run by ctest before the tests: asks pytest for its cases and adds one test per case, each
# run in a process of its own with a scratch folder of its own. Both run in the package's
# folder, pytest's root, to which the cases' names are relative.
execute_process(
  COMMAND ${RP_CMAKE} -E env ${RP_PYTHON_ENVIRONMENT}
          ${RP_PACKAGE_PYTHON} -m pytest --collect-only -q -p no:cacheprovider ${RP_PYTHON_TESTS}
  WORKING_DIRECTORY ${RP_PYTHON_TESTS}/..
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE failed)
string(REGEX MATCHALL "[^\n]+::[^\n]+" cases "${listing}")
if(failed OR NOT cases)
  # A test that fails with what pytest said, so that a broken collection cannot pass unseen.
  add_test(python.collection ${RP_CMAKE} -E echo
           "pytest could not collect the Python tests (${RP_PACKAGE_PYTHON}): ${errors}${listing}")
  set_tests_properties(python.collection PROPERTIES WILL_FAIL TRUE)
  return()
endif()
file(MAKE_DIRECTORY ${RP_PYTHON_SCRATCH})
set(number 0)
foreach(case IN LISTS cases)
  math(EXPR number "${number} + 1")
  string(REGEX REPLACE "^.*/" "" name "${case}")
  add_test(python.${name} ${RP_PACKAGE_PYTHON} -m pytest -q -p no:cacheprovider
           --basetemp=${RP_PYTHON_SCRATCH}/${number} ${case})
  set_tests_properties(python.${name} PROPERTIES
    ENVIRONMENT "${RP_PYTHON_ENVIRONMENT}" WORKING_DIRECTORY ${RP_PYTHON_TESTS}/..
    ${RP_TEST_PROPERTIES})
endforeach()
