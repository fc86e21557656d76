# Our own code builds with warnings as errors; third-party headers come in as system headers.
# GCC 12 reports false -Wrestrict and -Wmaybe-uninitialized inside
# std::string at -O3 (Release); they stay warnings there, not errors.
function(leafcast_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
                                           -Wno-error=restrict -Wno-error=maybe-uninitialized)
endfunction()

# leafcast_module(NAME SOURCES files... [PUBLIC deps...] [PRIVATE deps...]): the
# static library of src/NAME. PRIVATE is for libraries that no header of the
# module exposes, so they stay out of the modules above.
function(leafcast_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  add_library(leafcast_${name} STATIC ${arg_SOURCES})
  target_include_directories(leafcast_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src
                                                     ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(leafcast_${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  leafcast_warnings(leafcast_${name})
endfunction()

# leafcast_tests(NAME SOURCES files... LIBS deps...): the test binary of tests/NAME.
function(leafcast_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS")
  add_executable(${name}_tests ${arg_SOURCES})
  target_link_libraries(${name}_tests PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name}_tests PRIVATE
    LEAFCAST_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  leafcast_warnings(${name}_tests)
  target_link_libraries(${name}_tests PRIVATE leafcast_test_support)
  add_test(NAME ${name} COMMAND ${name}_tests)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()

# leafcast_e2e_tests(files...): tests/e2e runs the leafcast executable itself.
function(leafcast_e2e_tests)
  leafcast_tests(e2e SOURCES ${ARGN} LIBS leafcast_text)
  add_dependencies(e2e_tests leafcast)
  target_compile_definitions(e2e_tests PRIVATE LEAFCAST_BINARY="$<TARGET_FILE:leafcast>")
endfunction()
