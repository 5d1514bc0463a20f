# cmake -DMANIFEST=build/install_manifest.txt -DRECORD=build/installed_files.txt -P record_install.cmake
#
# Run right after an install: adds the files of CMake's install manifest,
# each under DESTDIR when one is set, to the record that uninstall.cmake
# removes. The install manifest alone would not do: every later install of
# the build folder writes it again, CPack's into its own staging folder among
# them, and it holds the paths without DESTDIR.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No install manifest ${MANIFEST}: the install did not run.")
endif()
file(STRINGS "${MANIFEST}" installedFiles)
set(recorded "")
if(EXISTS "${RECORD}")
  file(STRINGS "${RECORD}" recorded)
endif()
foreach(installed IN LISTS installedFiles)
  get_filename_component(path "$ENV{DESTDIR}${installed}" ABSOLUTE)
  list(APPEND recorded "${path}")
endforeach()
list(REMOVE_DUPLICATES recorded)
list(SORT recorded)
list(JOIN recorded "\n" text)
file(WRITE "${RECORD}" "${text}\n")
