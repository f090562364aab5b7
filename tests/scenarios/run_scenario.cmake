# Runs one scenario script with a fresh data folder:
#   cmake -DFARMHAUL=... -DSCRIPT=... -DDATA=... [-DEXPECT_FAIL=REGEX]
#         [-DMODE=offscreen -DWORKDIR=DIR] [-DKEEP_DATA=ON] -P run_scenario.cmake
# MODE=offscreen renders without a display (for `screenshot`), from WORKDIR.
# KEEP_DATA plays a second start on the folder an earlier script left.
if(NOT KEEP_DATA)
  file(REMOVE_RECURSE "${DATA}")
endif()
file(MAKE_DIRECTORY "${DATA}")
set(mode --headless)
set(where)
if(MODE STREQUAL "offscreen")
  set(mode --offscreen)
  set(ENV{SDL_VIDEODRIVER} offscreen)
  set(ENV{SDL_AUDIODRIVER} dummy)
  file(MAKE_DIRECTORY "${WORKDIR}")
  set(where WORKING_DIRECTORY "${WORKDIR}")
endif()
execute_process(
  COMMAND "${FARMHAUL}" ${mode} --quiet --seed 1 --data "${DATA}" --script "${SCRIPT}"
  ${where}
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
