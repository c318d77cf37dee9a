# Run by `make install` before any file is copied: adds to the install manifest each folder of
# VENDRIX_INSTALL_DIRS (relative to the prefix) and each of its parents below the prefix that
# does not exist yet, so that uninstalling removes exactly the folders this install made. As
# CMake does for files, the manifest names them without DESTDIR.
foreach(relative ${VENDRIX_INSTALL_DIRS})
  set(folder "${CMAKE_INSTALL_PREFIX}/${relative}")
  while(NOT EXISTS "$ENV{DESTDIR}${folder}" AND NOT folder STREQUAL CMAKE_INSTALL_PREFIX)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES CMAKE_INSTALL_MANIFEST_FILES)
