# The quoted-include rule against copies of a source file of the user layer, each with one more
# include: the copies that reach another folder fail the check, naming the file and the include;
# the ones that name a file beside them pass. Run with -DSOURCE_ROOT, -DWORK (a scratch folder).
set(check ${SOURCE_ROOT}/cmake/quoted_includes.cmake)
set(original ${SOURCE_ROOT}/platform/user/paint.cpp)
file(READ ${original} text)

# name|include line|expected: fails or passes
set(cases
  "parent|#include \"../gdi/raster.h\"|fails"
  "spaced|  #  include \"../gdi/raster.h\"|fails"
  "sibling|#include \"gdi/raster.h\"|fails"
  "backslash|#include \"..\\gdi\\raster.h\"|fails"
  "beside|#include \"window_manager.h\"|passes"
  "angled|#include <platform/gdi/raster.h>|passes")

set(faults "")
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 line)
  list(GET fields 2 expected)
  set(folder ${WORK}/${name}/platform/user)
  file(REMOVE_RECURSE ${WORK}/${name})
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${folder}/paint.cpp "${line}\n${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DFOLDERS=${WORK}/${name} -P ${check}
    RESULT_VARIABLE status ERROR_VARIABLE output OUTPUT_QUIET)
  if(expected STREQUAL "fails")
    if(status EQUAL 0)
      list(APPEND faults "${name}: the check passed")
    elseif(NOT output MATCHES "platform/user/paint.cpp: #include")
      list(APPEND faults "${name}: the message names no file: ${output}")
    endif()
  elseif(NOT status EQUAL 0)
    list(APPEND faults "${name}: the check failed: ${output}")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "quoted-include rule:\n  ${listed}")
endif()
