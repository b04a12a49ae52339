# SPDX-License-Identifier: GPL-3.0-or-later
# Removes every file named in MANIFEST (the files `make install` wrote, DESTDIR included),
# then the folders of the data set (DATA_FOLDER, e.g. share/games/ostrel) left empty. Shared
# folders such as games/ or share/man/man6 stay.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (run the install first).")
endif()
file(STRINGS "${MANIFEST}" files)
set(folders "")
foreach(file ${files})
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()
list(REMOVE_DUPLICATES folders)
# Deepest first, so that a parent is tried after its children.
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
  while(folder MATCHES "/${DATA_FOLDER}(/|$)" AND IS_DIRECTORY "${folder}")
    file(GLOB left "${folder}/*" "${folder}/.*")
    if(left)
      break()
    endif()
    file(REMOVE_RECURSE "${folder}")  # empty: checked just above
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
