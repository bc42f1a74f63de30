# Cross-compiles the Win32 desktop (app/platform/desktop/win32) with mingw-w64 and links it into a
# small Windows program, so that the Windows code is built on every test run here.
# Run as a ctest test:
#   cmake -DSOURCE_DIR=<tree> -DOUTPUT_DIR=<folder> [-DLAUNCHER=<compiler cache>] -P win32_cross_compile.cmake
# Each unit is compiled on its own through the build's compiler cache, so a run with nothing
# changed takes the cached objects (with their warnings) and only links again.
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
set(objects)
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME_WE)
  set(object ${OUTPUT_DIR}/${name}.o)
  execute_process(
    COMMAND ${LAUNCHER} ${MINGW_CXX} -std=c++20 -Wall -Wextra -Wpedantic -Werror -I${SOURCE_DIR}
            -c ${source} -o ${object}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The Win32 desktop does not cross-compile (${source}):\n${output}")
  endif()
  list(APPEND objects ${object})
endforeach()
execute_process(
  COMMAND ${MINGW_CXX} ${objects} -o ${OUTPUT_DIR}/desktop_link_check.exe -static -luser32 -lgdi32
          -lwinmm
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The Win32 desktop does not link:\n${output}")
endif()
message("The Win32 desktop cross-compiled and linked: ${OUTPUT_DIR}/desktop_link_check.exe")
