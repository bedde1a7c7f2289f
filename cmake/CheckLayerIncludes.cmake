# Fails when a file of a layer includes one of a layer above it, or anything else of the project outside its own
# and the lower layers, by whatever path the compiler would follow. The include roots already refuse
# "workspace/X.h" below the workspace, but a quoted include is first looked up beside the including file, so
# "../workspace/X.h" would still compile. A relative include ("../", "./") is refused wherever it leads: a header
# is included by its folder, so that every file names it alike and moving the including file breaks nothing.
#
# Within the views, a feature folder includes only the shared widgets and itself, so that no screen leans on
# another's parts and a shared part has one home; the main window's folder alone assembles the features.
#
#   cmake -DPROJECT_ROOT=<checkout> -DLAYERS=models,platform,... -DFEATURE_LAYER=views -DSHARED_FOLDER=widgets
#         -DASSEMBLING_FOLDER=frame -P CheckLayerIncludes.cmake
#
# LAYERS names the folders of src/, lowest first; FEATURE_LAYER the one of them whose folders are features.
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

# The folder of the feature layer a path lies in ("archive" for src/views/archive/X.h); empty elsewhere.
function(feature_folder_of path out)
  set(${out} "" PARENT_SCOPE)
  set(feature_root "${source_root}/${FEATURE_LAYER}")
  cmake_path(IS_PREFIX feature_root "${path}" NORMALIZE in_features)
  if(in_features)
    file(RELATIVE_PATH relative "${feature_root}" "${path}")
    if(relative MATCHES "/")
      string(REGEX REPLACE "/.*" "" folder "${relative}")
      set(${out} "${folder}" PARENT_SCOPE)
    endif()
  endif()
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
      if(name MATCHES "(^|/)\\.\\.?/")
        file(RELATIVE_PATH shown_file "${project_root}" "${file}")
        string(STRIP "${line}" shown_line)
        list(APPEND faults "  ${shown_file}: ${shown_line} is a relative include; include the header by its folder")
        continue()
      endif()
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
          feature_folder_of("${file}" file_feature)
          feature_folder_of("${target}" target_feature)
          set(fault "")
          if(NOT target_layer STREQUAL "" AND (target_layer LESS 0 OR target_layer GREATER index))
            set(fault "which the ${layer} layer may not include")
          elseif(NOT file_feature STREQUAL "" AND NOT target_feature STREQUAL ""
                 AND NOT target_feature STREQUAL file_feature AND NOT target_feature STREQUAL SHARED_FOLDER
                 AND NOT file_feature STREQUAL ASSEMBLING_FOLDER)
            set(fault "but ${file_feature}/ may include only ${SHARED_FOLDER}/ and itself")
          endif()
          if(fault)
            file(RELATIVE_PATH shown_file "${project_root}" "${file}")
            file(RELATIVE_PATH shown_target "${project_root}" "${target}")
            string(STRIP "${line}" shown_line)
            list(APPEND faults "  ${shown_file}: ${shown_line} reaches ${shown_target}, ${fault}")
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
  message(FATAL_ERROR "Includes that are relative, climb out of their layer or reach into another feature:\n${report}")
endif()
list(LENGTH layers layer_count)
message(STATUS "No include is relative, climbs out of its layer (${layer_count} layers) or reaches into another feature")
