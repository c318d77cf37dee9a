# The include rule for quoted includes. Headers of other folders are reached as <folder/file.h>
# through the include roots of vendrix_expose, which hold only what a target links. A quoted
# include is looked up beside the including file first, in the source tree, where every folder
# is reachable: "../gdi/raster.h" or "gdi/raster.h" would get past the roots. So a quoted
# include names a file of the includer's own folder, with no directory part.
#
# include() it and call vendrix_check_quoted_includes(folder...) to stop the configuration at
# the first violation; or run it as a script, which checks FOLDERS (a list of folders):
#   cmake -DFOLDERS=<folder>;<folder> -P quoted_includes.cmake

# Every quoted include with a directory part in the C and C++ files under the folders, one
# "file: #include "name"" per violation.
function(vendrix_quoted_include_violations result)
  set(violations "")
  foreach(folder ${ARGN})
    file(GLOB_RECURSE files LIST_DIRECTORIES false
      ${folder}/*.h ${folder}/*.hpp ${folder}/*.c ${folder}/*.cpp ${folder}/*.rc
      ${folder}/*.rc.in)
    foreach(file ${files})
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line ${lines})
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" name "${line}")
        if(name MATCHES "[/\\\\]")
          list(APPEND violations "${file}: #include \"${name}\"")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${result} "${violations}" PARENT_SCOPE)
endfunction()

function(vendrix_check_quoted_includes)
  vendrix_quoted_include_violations(violations ${ARGN})
  if(violations)
    list(JOIN violations "\n  " listed)
    message(FATAL_ERROR "Quoted includes name a file beside the includer; include the headers "
                        "of other folders as <folder/file.h>, from a target that links them:\n"
                        "  ${listed}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT FOLDERS)
    message(FATAL_ERROR "quoted_includes.cmake: give the folders to check as -DFOLDERS=...")
  endif()
  vendrix_check_quoted_includes(${FOLDERS})
endif()
