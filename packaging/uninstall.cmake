# cmake -DRECORD=build/installed_files.txt -P uninstall.cmake
#
# Removes what the installs put there, by the record record_install.cmake
# kept of CMake's install manifests: each file, then those of their folders
# that belong to the program alone, the ones named after it, once empty.
# Shared folders such as bin/ or the icon theme's stay, even when empty. The
# record goes last; after a failure it is kept, so the removal can be run
# again.
if(NOT EXISTS "${RECORD}")
  message(FATAL_ERROR "Nothing to uninstall: no record ${RECORD} of an install.")
endif()

set(programName quellmar-viewer)
file(STRINGS "${RECORD}" installedFiles)
set(ownFolders "")
foreach(path IN LISTS installedFiles)
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
      message(FATAL_ERROR "Could not remove ${path}")
    endif()
  else()
    message(STATUS "Already gone: ${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  get_filename_component(folderName "${folder}" NAME)
  if(folderName STREQUAL programName)
    list(APPEND ownFolders "${folder}")
  endif()
endforeach()

list(REMOVE_DUPLICATES ownFolders)
foreach(folder IN LISTS ownFolders)
  file(GLOB left "${folder}/*")
  if(IS_DIRECTORY "${folder}" AND left STREQUAL "")
    message(STATUS "Removing ${folder}")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
file(REMOVE "${RECORD}")
