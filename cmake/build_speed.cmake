# What makes the build fast without changing what it builds: a compiler cache, precompiled
# headers (cmake/precompiled_headers.cmake), a fast linker and line-table debug info for
# development builds, and QML left to the engine there (unity batches: cmake/tirva.cmake).

# ccache keeps its cache outside the clone, so a second build on the same machine compiles only
# what changed. Paths under the source folder are hashed relative to it and the build folder's
# own path is left out of the hash, so clones and worktrees share entries (the line tables of an
# object taken from the cache may then name the other checkout's folder); the sloppiness
# settings let it cache units built with precompiled headers, whose compilation is cached too,
# so every checkout gets the same header file. A whole build with its tests is several
# gigabytes: the cache holds a few of them.
find_program(TIRVA_CCACHE ccache)
if(TIRVA_CCACHE)
  # A two-line shell script sets the cache's options: starting a shell costs a millisecond, a
  # `cmake -E env` wrapper a fifth of a second per compilation on a slow virtual machine.
  set(ccache_launcher ${CMAKE_BINARY_DIR}/ccache_launcher.sh)
  file(WRITE ${ccache_launcher}
       "#!/bin/sh\n"
       "CCACHE_BASEDIR='${PROJECT_SOURCE_DIR}' CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=20G "
       "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime "
       "exec '${TIRVA_CCACHE}' \"$@\"\n")
  file(CHMOD ${ccache_launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ccache_launcher})
endif()

# Debug builds link with the fastest linker Debian has installed, else the default one.
include(CheckLinkerFlag)
foreach(linker mold lld)
  check_linker_flag(CXX "-fuse-ld=${linker}" TIRVA_LINKER_${linker})
  if(TIRVA_LINKER_${linker})
    add_link_options($<$<CONFIG:Debug>:-fuse-ld=${linker}>)
    break()
  endif()
endforeach()

# Debug builds carry line tables only (-g1): backtraces, sanitizers and valgrind still name file
# and line, and full debug info would cost a third of the compile time. A developer who steps
# through locals in gdb configures with -DTIRVA_FULL_DEBUG_INFO=ON.
option(TIRVA_FULL_DEBUG_INFO "Full debug info (-g) in Debug builds instead of line tables" OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT TIRVA_FULL_DEBUG_INFO)
  add_compile_options($<$<CONFIG:Debug>:-g1>)
endif()

# QML modules: a Release build compiles the bindings to C++ (faster at run time); a Debug build
# keeps the QML files as they are in its resources, and the engine compiles each file when it is
# first loaded (the tests load every file, so a fault still fails a test). Compiling QML to C++,
# or even to byte code objects, was a ninth of a cold Debug build.
# A QML file of a sub-folder sits at the module's root all the same: its address does not
# follow the folder it lies in.
function(tirva_add_qml_module target)
  cmake_parse_arguments(ARG "" "URI;VERSION" "QML_FILES;SOURCES;RESOURCES;IMPORTS;DEPENDENCIES"
                        ${ARGN})
  foreach(qml_file IN LISTS ARG_QML_FILES)
    get_filename_component(qml_name ${qml_file} NAME)
    if(NOT qml_name STREQUAL qml_file)
      set_source_files_properties(${qml_file} PROPERTIES QT_RESOURCE_ALIAS ${qml_name})
    endif()
  endforeach()
  set(debug_options)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(debug_options NO_CACHEGEN)
  endif()
  qt_add_qml_module(${target} ${ARGN} ${debug_options})
endfunction()
