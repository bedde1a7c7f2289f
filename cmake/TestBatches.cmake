# A test program compiles its files a few to a unit, and a unit is compiled again whenever a header that any of
# its files includes changes. Batched in the order listed, a test of one small part shared its unit with tests
# that build the workspace's controllers, and a change to a controller or to the store recompiled nearly every
# unit of the program. A folder therefore names the files that go together by what they build:
#
#   quorvane_test_group(<program> <GROUP> <file>...)
#
# and once every folder has, quorvane_batch_tests(<program>) cuts each group into units of at most
# `quorvane_test_batch_size` files, sizes evened out, in the order listed. A file that no group names goes with
# the other unnamed files of the program, in the order listed, so a new test builds without a group.
set(quorvane_test_batch_size 8)

function(quorvane_test_group target group)
  set(files "")
  foreach(file IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND files ${file})
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY QUORVANE_TEST_GROUPS ${group})
  set_property(TARGET ${target} APPEND PROPERTY QUORVANE_TEST_GROUP_${group} ${files})
endfunction()

# Sets UNITY_GROUP on `files`: ceil(n / batch size) units named <name>_<i>, their sizes differing by one at most.
function(quorvane_assign_batches target name files)
  list(LENGTH files count)
  if(count EQUAL 0)
    return()
  endif()
  math(EXPR batches "(${count} + ${quorvane_test_batch_size} - 1) / ${quorvane_test_batch_size}")
  set(index 0)
  foreach(file IN LISTS files)
    math(EXPR batch "${index} * ${batches} / ${count}")
    set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${name}_${batch})
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

function(quorvane_batch_tests target)
  set_property(TARGET ${target} PROPERTY UNITY_BUILD_MODE GROUP)
  get_target_property(groups ${target} QUORVANE_TEST_GROUPS)
  if(NOT groups)
    set(groups "")
  endif()
  get_target_property(sources ${target} SOURCES)
  set(named "")
  foreach(group IN LISTS groups)
    get_target_property(files ${target} QUORVANE_TEST_GROUP_${group})
    foreach(file IN LISTS files)
      if(NOT file IN_LIST sources)
        message(FATAL_ERROR "${target}'s test group ${group} names ${file}, which the program does not build")
      endif()
    endforeach()
    string(TOLOWER ${group} name)
    quorvane_assign_batches(${target} ${name} "${files}")
    list(APPEND named ${files})
  endforeach()
  set(rest "")
  foreach(file IN LISTS sources)
    if(file MATCHES "\\.cpp$" AND NOT file IN_LIST named)
      list(APPEND rest ${file})
    endif()
  endforeach()
  quorvane_assign_batches(${target} rest "${rest}")
endfunction()
