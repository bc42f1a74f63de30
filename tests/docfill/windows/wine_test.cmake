# The Windows build of docfill_native and its test program, run under Wine as the ctest test
# "docfill_windows_under_wine". Built with mingw-w64 as a separate project of native/; when
# mingw-w64 or Wine is missing the test says so and counts as skipped.
find_program(TIRVA_MINGW_CXX x86_64-w64-mingw32-g++-posix)
set(windows_build ${CMAKE_BINARY_DIR}/windows)

if(TIRVA_MINGW_CXX)
  include(ExternalProject)
  set(launcher)
  if(TIRVA_CCACHE)
    set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${TIRVA_CCACHE})
  endif()
  ExternalProject_Add(docfill_windows
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/native
    PREFIX ${windows_build}  # its stamps too, so removing the folder rebuilds it
    BINARY_DIR ${windows_build}
    CMAKE_ARGS -G Ninja -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw_w64.cmake
               -DCMAKE_BUILD_TYPE=Debug -DTIRVA_WERROR=${TIRVA_WERROR} ${launcher}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${windows_build} --target docfill_wine_test --parallel 2
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  add_test(NAME docfill_windows_under_wine
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_under_wine.sh
                   ${windows_build}/bin/docfill_wine_test.exe ${CMAKE_BINARY_DIR}/wine-prefix)
else()
  add_test(NAME docfill_windows_under_wine
           COMMAND sh -c "echo 'skipped: mingw-w64 (x86_64-w64-mingw32-g++-posix) is not installed, so the Windows build is not made; scripts/bootstrap installs it'; exit 77")
endif()
set_tests_properties(docfill_windows_under_wine PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
