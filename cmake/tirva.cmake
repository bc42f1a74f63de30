# Helpers that keep every folder's CMakeLists short and alike.

# tirva_add_library(<target> DEPS <libs...>)
# A static library from the .cpp/.h files of the calling folder (not recursive).
function(tirva_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${target} REUSE_FROM tirva_pch)
endfunction()

# tirva_add_test(<target> DEPS <libs...> [FIXTURES <ctest fixtures...>])
# One GoogleTest executable from the .cpp files of the calling test folder, with the shared
# test main, registered test by test with ctest. FIXTURES names ctest fixtures the tests need,
# such as "hosted_db" (the test cluster behind the devstack).
function(tirva_add_test target)
  cmake_parse_arguments(ARG "" "" "DEPS;FIXTURES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${sources})
  # As for the program: crash-report frames name the functions.
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE tirva_test_support ${ARG_DEPS})
  target_precompile_headers(${target} REUSE_FROM tirva_test_pch)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_TESTS
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_FIXTURES)
    # A list of fixtures would be split on its way through the discovery's properties: it is set
    # by a script that ctest runs once the discovered tests are known.
    set(fixtures_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_fixtures.cmake)
    file(WRITE ${fixtures_script}
         "if(${target}_TESTS)\n"
         "  set_tests_properties(\${${target}_TESTS} PROPERTIES FIXTURES_REQUIRED \"${ARG_FIXTURES}\")\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${fixtures_script})
  endif()
endfunction()

# tirva_add_fuzz_target(<target> DEPS <libs...>)
# The fuzz target fuzz/<target>.cpp of the calling test folder: an LLVMFuzzerTestOneInput over
# one kind of outside input, with its seeds in fuzz/<target>_corpus/ and its dictionary
# fuzz/<target>.dict. Built with the project's compiler and the short driver of
# tests/support/fuzz, it runs a few thousand inputs as the ctest test <target>_short. In the
# clang build of tests/fuzz_long.sh (TIRVA_FUZZ_LIBFUZZER) it is a libFuzzer program instead.
function(tirva_add_fuzz_target target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
  if(TIRVA_FUZZ_LIBFUZZER)
    add_executable(${target} ${dir}/${target}.cpp)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${dir}/${target}.cpp
                             ${PROJECT_SOURCE_DIR}/tests/support/fuzz/fuzz_driver.cpp)
    add_test(NAME ${target}_short
             COMMAND ${target} -runs=3000 -dict=${dir}/${target}.dict ${dir}/${target}_corpus)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
endfunction()
