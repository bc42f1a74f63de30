# Cross-compiles the Win32 desktop (app/platform/desktop/win32) with mingw-w64 and links it into a
# small Windows program, so that the Windows code is built on every test run here.
# Run as a ctest test: cmake -DSOURCE_DIR=<tree> -DOUTPUT_DIR=<folder> -P win32_cross_compile.cmake
# Without the cross compiler the test is skipped (its output starts with "SKIPPED:").
find_program(MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix)
if(NOT MINGW_CXX)
  message("SKIPPED: x86_64-w64-mingw32-g++-posix is not installed, the Win32 desktop was not "
          "compiled (scripts/bootstrap installs g++-mingw-w64-x86-64-posix)")
  return()
endif()

file(GLOB sources ${SOURCE_DIR}/app/platform/desktop/win32/*.cpp)
list(APPEND sources ${SOURCE_DIR}/tests/platform/desktop/win32/desktop_link_check.cpp)
file(MAKE_DIRECTORY ${OUTPUT_DIR})
execute_process(
  COMMAND ${MINGW_CXX} -std=c++20 -Wall -Wextra -Wpedantic -Werror -I${SOURCE_DIR}
          ${sources} -o ${OUTPUT_DIR}/desktop_link_check.exe -static -luser32 -lgdi32 -lwinmm
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The Win32 desktop does not cross-compile:\n${output}")
endif()
message("The Win32 desktop cross-compiled and linked: ${OUTPUT_DIR}/desktop_link_check.exe")
