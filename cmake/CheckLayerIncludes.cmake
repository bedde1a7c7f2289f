# Fails when a file of a layer includes one of a layer above it, or anything else of the project outside its own
# and the lower layers, by whatever path the compiler would follow. The include roots already refuse
# "workspace/X.h" below the workspace, but a quoted include is first looked up beside the including file, so
# "../workspace/X.h" would still compile.
#
#   cmake -DPROJECT_ROOT=<checkout> -DLAYERS=models,platform,... -P CheckLayerIncludes.cmake
#
# LAYERS names the folders of src/, lowest first.
cmake_minimum_required(VERSION 3.25)

file(REAL_PATH "${PROJECT_ROOT}" project_root)
set(source_root "${project_root}/src")
string(REPLACE "," ";" layers "${LAYERS}")

# The layer a path lies in, as its index in LAYERS; -1 for the project's files outside every layer, and
# nothing for files outside the project (the system's and the libraries' headers).
function(layer_of path out)
  set(${out} "" PARENT_SCOPE)
  cmake_path(IS_PREFIX project_root "${path}" NORMALIZE in_project)
  if(NOT in_project)
    return()
  endif()
  file(RELATIVE_PATH relative "${source_root}" "${path}")
  string(REGEX REPLACE "/.*" "" folder "${relative}")
  list(FIND layers "${folder}" index)
  set(${out} ${index} PARENT_SCOPE)
endfunction()

set(faults "")
set(index 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files "${source_root}/${layer}/*.cpp" "${source_root}/${layer}/*.h")
  foreach(file IN LISTS files)
    get_filename_component(folder "${file}" DIRECTORY)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "([<\"])([^>\"]+)[>\"]" ignored "${line}")
      set(opening "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      # Where the compiler would look: beside the file for a quoted include, then the include roots, each of
      # which holds one layer's folder under its own name, so that a root resolves as src/ itself does.
      set(candidates "${source_root}/${name}")
      if(opening STREQUAL "\"")
        list(PREPEND candidates "${folder}/${name}")
      endif()
      foreach(candidate IN LISTS candidates)
        if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
          file(REAL_PATH "${candidate}" target)
          layer_of("${target}" target_layer)
          if(NOT target_layer STREQUAL "" AND (target_layer LESS 0 OR target_layer GREATER index))
            file(RELATIVE_PATH shown_file "${project_root}" "${file}")
            file(RELATIVE_PATH shown_target "${project_root}" "${target}")
            string(STRIP "${line}" shown_line)
            list(APPEND faults "  ${shown_file}: ${shown_line} reaches ${shown_target}, which the ${layer} layer may not include")
          endif()
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

if(faults)
  list(JOIN faults "\n" report)
  message(FATAL_ERROR "Includes that climb out of their layer:\n${report}")
endif()
list(LENGTH layers layer_count)
message(STATUS "No include climbs out of its layer (${layer_count} layers)")
