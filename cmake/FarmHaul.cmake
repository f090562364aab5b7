# fh_library(NAME SOURCES ... LINKS ...): a static library of the project with warnings on.
function(fh_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;PUBLIC_LINKS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LINKS} PRIVATE fh_warnings ${A_LINKS})
endfunction()

# fh_test(NAME SOURCES ... LINKS ...): a GoogleTest executable registered with CTest.
function(fh_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  foreach(src ${A_SOURCES})
    if(NOT IS_ABSOLUTE ${src} AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      message(WARNING "${name}: ${src} is missing; the test is left out of this build")
      return()
    endif()
  endforeach()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE fh_warnings ${A_LINKS} GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # NO_PRETTY_VALUES: a parameter is named by its name generator, never by a
  # dump of its bytes (which made names hundreds of characters long).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()
