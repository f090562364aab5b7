# Fails when a test name would make CTest's result lines wider than 100 columns.
#   cmake -DCTEST=... -DBUILD_DIR=... -P check_test_names.cmake
# CTest pads every result line to the longest name:
#   "NNN/NNN Test #NNN: NAME ....   Passed    0.03 sec"
# that is 3 x digits(count) + 35 + the longest name.
execute_process(COMMAND "${CTEST}" -N WORKING_DIRECTORY "${BUILD_DIR}" OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" lines "${out}")
list(LENGTH lines count)
string(LENGTH "${count}" digits)
math(EXPR budget "100 - 35 - 3 * ${digits}")
set(too_long)
foreach(line ${lines})
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
  string(LENGTH "${name}" length)
  if(length GREATER budget)
    list(APPEND too_long "${name} (${length})")
  endif()
endforeach()
if(too_long)
  string(REPLACE ";" "\n  " listed "${too_long}")
  message(FATAL_ERROR "${count} tests: names may have at most ${budget} characters; too long:\n  ${listed}")
endif()
message("${count} tests, every name at most ${budget} characters")
