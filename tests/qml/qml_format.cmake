# cmake -DQMLFORMAT=<qmlformat> -DSOURCE_DIR=<app folder> [-DFIX=ON] -P qml_format.cmake
# Checks that every QML file under SOURCE_DIR is as qmlformat writes it, naming the ones that are
# not; with FIX=ON rewrites those instead. The settings are the tool's defaults, so the check and
# an editor's formatter agree.
file(GLOB_RECURSE qml_files LIST_DIRECTORIES false "${SOURCE_DIR}/*.qml")
set(unformatted)
foreach(qml_file IN LISTS qml_files)
  execute_process(COMMAND "${QMLFORMAT}" --ignore-settings "${qml_file}"
                  OUTPUT_VARIABLE formatted RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(SEND_ERROR "qmlformat cannot read ${qml_file}")
    continue()
  endif()
  file(READ "${qml_file}" written)
  if(NOT formatted STREQUAL written)
    if(FIX)
      # Written here rather than by the tool's in-place mode, which leaves a backup beside it.
      file(WRITE "${qml_file}" "${formatted}")
    else()
      list(APPEND unformatted "${qml_file}")
    endif()
  endif()
endforeach()
if(unformatted)
  list(JOIN unformatted "\n  " names)
  message(FATAL_ERROR "Not formatted (build the target qml_format to fix):\n  ${names}")
endif()
