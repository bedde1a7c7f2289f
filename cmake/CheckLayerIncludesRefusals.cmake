# Runs CheckLayerIncludes.cmake over small trees of its own, one case each, and fails unless it refuses every
# include that it should refuse, naming it, and lets the others through. A check that passes on the real tree
# says nothing of whether it could fail.
#
#   cmake -DPROJECT_ROOT=<checkout> -DSCRATCH=<empty folder of its own> -P CheckLayerIncludesRefusals.cmake
cmake_minimum_required(VERSION 3.25)

# Each case: the including file under src/, the include's line, and whether the check refuses it. Every tree
# also holds the headers these lines name, so an include is judged by where it leads, not by a missing file.
set(cases
  "views/widgets/Panel.h|#include \"../../workspace/Observed.h\"|refused"
  "views/widgets/Panel.h|#include \"./Style.h\"|refused"
  "views/archive/List.h|#include \"../widgets/Style.h\"|refused"
  "views/archive/List.h|#include \"views/../views/widgets/Style.h\"|refused"
  "views/widgets/Panel.h|#include \"workspace/Observed.h\"|allowed"
  "views/archive/List.h|#include \"views/widgets/Style.h\"|allowed"
  "views/widgets/Panel.h|#include \"Panel.moc\"|allowed"
  "workspace/Store.h|#include \"views/widgets/Style.h\"|refused"
  "views/archive/List.h|#include \"views/inbox/Card.h\"|refused"
)
set(headers models/Time.h workspace/Observed.h workspace/Store.h views/widgets/Style.h views/widgets/Panel.h
            views/archive/List.h views/inbox/Card.h)

set(failures "")
set(number 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 including)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  math(EXPR number "${number} + 1")
  set(tree "${SCRATCH}/case-${number}")
  file(REMOVE_RECURSE "${tree}")
  foreach(header IN LISTS headers)
    file(WRITE "${tree}/src/${header}" "#pragma once\n")
  endforeach()
  file(WRITE "${tree}/src/${including}" "#pragma once\n\n${line}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DPROJECT_ROOT=${tree} -DLAYERS=models,workspace,views -DFEATURE_LAYER=views
            -DSHARED_FOLDER=widgets -DASSEMBLING_FOLDER=frame -P ${PROJECT_ROOT}/cmake/CheckLayerIncludes.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "src/${including}: ${line}" named)
  if(expected STREQUAL "refused" AND (result EQUAL 0 OR named LESS 0))
    list(APPEND failures "  src/${including}: ${line} was not refused:\n${output}")
  elseif(expected STREQUAL "allowed" AND NOT result EQUAL 0)
    list(APPEND failures "  src/${including}: ${line} was refused:\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")

if(failures)
  list(JOIN failures "\n" report)
  message(FATAL_ERROR "The layer check judged these includes wrongly:\n${report}")
endif()
list(LENGTH cases case_count)
message(STATUS "The layer check judged all ${case_count} includes as it should")
