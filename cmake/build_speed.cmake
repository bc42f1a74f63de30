# What makes the build fast without changing what it builds: a compiler cache, precompiled
# headers (cmake/precompiled_headers.cmake), a fast linker and line-table debug info for
# development builds, and QML byte code instead of generated C++ there.

# ccache keeps its cache outside the clone, so a second build on the same machine compiles only
# what changed. Paths under the source folder are hashed relative to it, so clones and worktrees
# share entries; the sloppiness settings let it cache units built with precompiled headers. A
# whole build with its tests is several gigabytes: the cache holds a few of them.
find_program(TIRVA_CCACHE ccache)
if(TIRVA_CCACHE)
  # A two-line shell script sets the cache's options: starting a shell costs a millisecond, a
  # `cmake -E env` wrapper a fifth of a second per compilation on a slow virtual machine.
  set(ccache_launcher ${CMAKE_BINARY_DIR}/ccache_launcher.sh)
  file(WRITE ${ccache_launcher}
       "#!/bin/sh\n"
       "CCACHE_BASEDIR='${PROJECT_SOURCE_DIR}' CCACHE_MAXSIZE=20G "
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
# compiles them to byte code only, which still checks every file at build time and loads the
# same way, for a fraction of the build time. Called once at the end of the top-level list,
# when every QML module target exists.
function(tirva_qml_bytecode_in_debug_builds)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(uri ${target} QT_QML_MODULE_URI)
      if(uri)
        set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
      endif()
    endforeach()
  endwhile()
endfunction()
