# Runs one scenario script with a fresh data folder:
#   cmake -DFARMHAUL=... -DSCRIPT=... -DDATA=... [-DEXPECT_FAIL=REGEX] -P run_scenario.cmake
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
execute_process(
  COMMAND "${FARMHAUL}" --headless --quiet --seed 1 --data "${DATA}" --script "${SCRIPT}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}${err}")
if(DEFINED EXPECT_FAIL)
  if(status EQUAL 0)
    message(FATAL_ERROR "the script passed, but it was meant to fail")
  endif()
  if(NOT err MATCHES "${EXPECT_FAIL}")
    message(FATAL_ERROR "the failure report does not match '${EXPECT_FAIL}'")
  endif()
elseif(NOT status EQUAL 0)
  message(FATAL_ERROR "scenario failed (exit ${status})")
endif()
