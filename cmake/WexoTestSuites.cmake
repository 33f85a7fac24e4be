# CTest runs a GoogleTest program one suite per process: a process of a sanitized test program
# costs a fraction of a second to start and to check for leaks at its end, which one process per
# test paid some two thousand times. The suites are listed from the program after each build.

set(WEXO_LIST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/WexoListSuites.cmake)

# Adds one test "<target>:<Suite>" for each suite of the GoogleTest program `target`, with the
# label `label`, the environment `environment` and `timeout` seconds.
function(wexo_add_suite_tests target label environment timeout)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(tests_file ${base}_suites.cmake)
  set(include_file ${base}_suites_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${tests_file}
    COMMAND ${CMAKE_COMMAND} -D "PROGRAM=$<TARGET_FILE:${target}>" -D "NAME=${target}" -D "LABEL=${label}"
            -D "ENVIRONMENT=${environment}" -D "TIMEOUT=${timeout}" -D "OUTPUT=${tests_file}"
            -P ${WEXO_LIST_SUITES_SCRIPT}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
