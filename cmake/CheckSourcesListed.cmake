# Fails when a source or header of the given folders is in no target: sources are listed by hand, so that the
# build never re-reads folders, and a file left out of its list would otherwise go unbuilt (a test file, unrun)
# without a word.
#
#   cmake -DPROJECT_ROOT=<checkout> -DFOLDERS=src,tests -DLISTED=<file of listed paths> -P CheckSourcesListed.cmake
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${LISTED}" listed)
string(REPLACE "," ";" folders "${FOLDERS}")
set(unlisted "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files "${PROJECT_ROOT}/${folder}/*.cpp" "${PROJECT_ROOT}/${folder}/*.h")
  foreach(file IN LISTS files)
    if(NOT file IN_LIST listed)
      file(RELATIVE_PATH shown "${PROJECT_ROOT}" "${file}")
      list(APPEND unlisted "  ${shown}")
    endif()
  endforeach()
endforeach()

if(unlisted)
  list(JOIN unlisted "\n" report)
  message(FATAL_ERROR "Files in no target; list each in its folder's CMakeLists.txt:\n${report}")
endif()
message(STATUS "Every source of ${FOLDERS} is listed")
