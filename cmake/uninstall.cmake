# [DESTDIR=DIR] cmake -DMANIFEST=build/installed_files.txt -P cmake/uninstall.cmake
# Removes every file the last install listed, then the folders it created, deepest first, as far
# as they are empty; a folder that holds something else stays. The manifest names paths without
# DESTDIR, so an install under DESTDIR is removed with the same DESTDIR.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} does not exist (run make install first)")
endif()
file(STRINGS "${MANIFEST}" entries)
set(folders)
list(TRANSFORM entries PREPEND "$ENV{DESTDIR}")
foreach(entry ${entries})
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    list(APPEND folders "${entry}")
  elseif(EXISTS "${entry}" OR IS_SYMLINK "${entry}")
    file(REMOVE "${entry}")
    message(STATUS "Removed ${entry}")
  endif()
endforeach()
# Longer paths first, so that a folder's children go before it.
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
  file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(NOT left)
    file(REMOVE_RECURSE "${folder}")
    message(STATUS "Removed ${folder}/")
  endif()
endforeach()
file(REMOVE "${MANIFEST}")
