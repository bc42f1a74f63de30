# What makes the build fast and small without changing what it builds: a compiler cache,
# precompiled headers (see tirva_precompile in tirva.cmake), a fast linker for development builds
# and compressed debug info.

# ccache keeps its cache outside the clone, so a second build on the same machine compiles only
# what changed. Paths under the source folder are hashed relative to it, so clones and worktrees
# share entries; the sloppiness settings let it cache units built with precompiled headers.
find_program(TIRVA_CCACHE ccache)
if(TIRVA_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${TIRVA_CCACHE})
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

# Debug info is most of a debug build's size; compressed, a full build with its tests takes about
# half the disk, and gdb reads it as it is.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<CONFIG:Debug>:-gz>)
  add_link_options($<$<CONFIG:Debug>:-gz>)
endif()
