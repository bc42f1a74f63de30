# Helpers that keep every folder's CMakeLists short and alike.

# Unity builds: each target's units are compiled in batches of TIRVA_UNITY_BATCH_SIZE, one
# compiler run per batch. Nearly all of a unit's time here goes to the Qt, QCoro and JSON
# templates every unit instantiates and emits again, not to its own lines; a batch pays for them
# once. A file-local name (anonymous namespace or static) must therefore be unique within its
# folder. GCC's -Wsubobject-linkage takes every unit of a batch for a header and warns of its
# anonymous-namespace types, which cannot be shared between units here: it is off for batches.
option(TIRVA_UNITY_BUILD "Compile each library's and test's units in batches" ON)
set(TIRVA_UNITY_BATCH_SIZE 8 CACHE STRING "Units per batch of a unity build")
function(tirva_unity_build target)
  if(TIRVA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                               UNITY_BUILD_BATCH_SIZE ${TIRVA_UNITY_BATCH_SIZE})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# The .cpp/.h files of the calling folder and of the named sub-folders (not recursive).
function(tirva_folder_sources out)
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(subfolder IN LISTS ARGN)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${subfolder}/*.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/${subfolder}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# tirva_add_library(<target> DEPS <libs...> [SUBFOLDERS <folders...>])
# A static library from the .cpp/.h files of the calling folder and of its SUBFOLDERS, for a
# folder whose concerns share one set of services.
function(tirva_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBFOLDERS" ${ARGN})
  tirva_folder_sources(sources ${ARG_SUBFOLDERS})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${target} REUSE_FROM tirva_pch)
  tirva_unity_build(${target})
endfunction()

# tirva_add_test(<target> DEPS <libs...> [FIXTURES <ctest fixtures...>]
#                [SUBFOLDERS <folders...>])
# One GoogleTest executable from the .cpp files of the calling test folder (and of its
# SUBFOLDERS), with the shared test main, registered with ctest in shards
# (tirva_add_test_shards). FIXTURES names ctest fixtures the tests need, such as "hosted_db"
# (the test cluster behind the devstack).
function(tirva_add_test target)
  cmake_parse_arguments(ARG "" "" "DEPS;FIXTURES;SUBFOLDERS" ${ARGN})
  tirva_folder_sources(sources ${ARG_SUBFOLDERS})
  add_executable(${target} ${sources})
  # As for the program: crash-report frames name the functions.
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE tirva_test_support ${ARG_DEPS})
  target_precompile_headers(${target} REUSE_FROM tirva_test_pch)
  tirva_unity_build(${target})
  tirva_add_test_shards(${target} FIXTURES ${ARG_FIXTURES})
endfunction()

# tirva_add_test_shards(<target> [FIXTURES <ctest fixtures...>])
# Registers the GoogleTest executable <target> with ctest as shards of about
# TIRVA_TEST_CASES_PER_SHARD cases each, one process per shard (cmake/test_shards.cmake lists
# the cases once the executable is linked). A failing shard's output names its failed cases;
# one case alone: <executable> --gtest_filter=<Suite.Case>.
set(TIRVA_TEST_CASES_PER_SHARD 20 CACHE STRING "GoogleTest cases per ctest test")
function(tirva_add_test_shards target)
  cmake_parse_arguments(ARG "" "" "FIXTURES" ${ARGN})
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_shards.cmake)
  add_custom_command(TARGET ${target} POST_BUILD BYPRODUCTS ${ctest_file}
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${target}> -D TEST_TARGET=${target}
            -D CTEST_FILE=${ctest_file} -D CASES_PER_SHARD=${TIRVA_TEST_CASES_PER_SHARD}
            -D DISCOVERY_TIMEOUT=60 "-D FIXTURES=${ARG_FIXTURES}"
            -P ${PROJECT_SOURCE_DIR}/cmake/test_shards.cmake
    VERBATIM)
  # Until the executable is built, ctest shows one failing test that says so.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
       "if(EXISTS [==[${ctest_file}]==])\n"
       "  include([==[${ctest_file}]==])\n"
       "else()\n"
       "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Sources that Qt generates into a target (QML type registrations, compiled QML, moc output)
# stay out of its unity batches: they are written to be compiled on their own. Called once at
# the end of the top-level list, when every target has its sources.
function(tirva_keep_generated_sources_out_of_unity_batches)
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(unity ${target} UNITY_BUILD)
      if(NOT unity)
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${source}" NORMALIZE generated)
        if(generated)
          set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endforeach()
  endwhile()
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
