# Two tests of the source tree itself, run by CMake alone in a moment: no include is relative, climbs out of its
# layer or reaches into another feature's folder of the views, and every source and header of src/ and tests/ is
# listed in a target; and a test that the first of them refuses what it should.

# Every source of the targets defined in a folder and the folders below it, as absolute paths.
function(quorvane_listed_sources folder out)
  set(sources "")
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(target_sources ${target} SOURCES)
    get_target_property(target_folder ${target} SOURCE_DIR)
    foreach(source IN LISTS target_sources)
      if(NOT source MATCHES "^\\$<")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_folder} NORMALIZE)
        list(APPEND sources ${source})
      endif()
    endforeach()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    quorvane_listed_sources(${subfolder} subfolder_sources)
    list(APPEND sources ${subfolder_sources})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

get_property(layers GLOBAL PROPERTY QUORVANE_LAYERS)
list(JOIN layers "," layers)
add_test(NAME LayerIncludes
  COMMAND ${CMAKE_COMMAND} -DPROJECT_ROOT=${PROJECT_SOURCE_DIR} -DLAYERS=${layers}
          -DFEATURE_LAYER=views -DSHARED_FOLDER=widgets -DASSEMBLING_FOLDER=frame
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)
add_test(NAME LayerIncludesRefusals
  COMMAND ${CMAKE_COMMAND} -DPROJECT_ROOT=${PROJECT_SOURCE_DIR} -DSCRATCH=${PROJECT_BINARY_DIR}/layer-includes-refusals
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludesRefusals.cmake)

quorvane_listed_sources(${PROJECT_SOURCE_DIR}/src src_sources)
quorvane_listed_sources(${PROJECT_SOURCE_DIR}/tests test_sources)
list(JOIN src_sources "\n" listed)
list(JOIN test_sources "\n" listed_tests)
# Written only when it changed, so that a configure leaves it, and what reads it, as it was.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/listed-sources.txt CONTENT "${listed}\n${listed_tests}\n" @ONLY)
add_test(NAME SourcesListed
  COMMAND ${CMAKE_COMMAND} -DPROJECT_ROOT=${PROJECT_SOURCE_DIR} -DFOLDERS=src,tests
          -DLISTED=${PROJECT_BINARY_DIR}/listed-sources.txt -P ${PROJECT_SOURCE_DIR}/cmake/CheckSourcesListed.cmake)
