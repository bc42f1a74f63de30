# The Windows build of the native libraries and their test programs, each run under Wine as a
# ctest test. One cross build with mingw-w64 (native/ as a project of its own, configured with
# cmake/mingw_w64.cmake in build/windows, built with the rest) makes every program of the
# target "windows_test_programs"; each test runs one of them in the Wine prefix
# build/wine-prefix, one test at a time. Without mingw-w64 or Wine a test says why and counts
# as skipped.
find_program(TIRVA_MINGW_CXX x86_64-w64-mingw32-g++-posix)
set(TIRVA_WINDOWS_BUILD ${CMAKE_BINARY_DIR}/windows)

if(TIRVA_MINGW_CXX)
  include(ExternalProject)
  set(launcher)
  if(TIRVA_CCACHE)
    set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${TIRVA_CCACHE})
  endif()
  set(debug_info)
  if(NOT TIRVA_FULL_DEBUG_INFO)
    set(debug_info -DCMAKE_CXX_FLAGS_DEBUG=-g1)  # as the Linux build: line tables only
  endif()
  ExternalProject_Add(native_windows
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/native
    PREFIX ${TIRVA_WINDOWS_BUILD}  # its stamps too, so removing the folder rebuilds it
    BINARY_DIR ${TIRVA_WINDOWS_BUILD}
    CMAKE_ARGS -G Ninja -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw_w64.cmake
               -DCMAKE_BUILD_TYPE=Debug -DTIRVA_WERROR=${TIRVA_WERROR} ${launcher}
               ${debug_info}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${TIRVA_WINDOWS_BUILD} --target windows_test_programs
                  --parallel 2
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endif()

# tirva_add_wine_test(<test name> <program file name>): runs the program of the Windows build.
function(tirva_add_wine_test name program)
  if(TIRVA_MINGW_CXX)
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/cmake/run_under_wine.sh
                     ${TIRVA_WINDOWS_BUILD}/bin/${program} ${CMAKE_BINARY_DIR}/wine-prefix)
  else()
    add_test(NAME ${name}
             COMMAND sh -c "echo 'skipped: mingw-w64 (x86_64-w64-mingw32-g++-posix) is not installed, so the Windows build is not made; scripts/bootstrap installs it'; exit 77")
  endif()
  # A crash while the program ends may leave its exit code at 0; Wine's report of it fails the test.
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180
                                          RESOURCE_LOCK wine_prefix
                                          FAIL_REGULAR_EXPRESSION "wine: Unhandled")
endfunction()
