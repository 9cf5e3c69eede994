# Run by the install rules for a tree installed into the default prefix (/opt/quillmark), whose
# bin folder is on nobody's PATH: links QM_PATH_LINK (/usr/local/bin/quillmark) to the tree's
# command. A file of that name that is not already such a link is left alone and said so.
#   QM_PATH_LINK    the link to make, as the system will see it
#   QM_LINK_TARGET  the tree's command, as the system will see it
set(link "$ENV{DESTDIR}${QM_PATH_LINK}")
if(IS_SYMLINK "${link}")
  file(READ_SYMLINK "${link}" current)
  if(NOT current STREQUAL QM_LINK_TARGET)
    message(STATUS "Left alone: ${QM_PATH_LINK} links to ${current}; run ${QM_LINK_TARGET} or change the link")
    return()
  endif()
elseif(EXISTS "${link}")
  message(STATUS "Left alone: ${QM_PATH_LINK} is a file of its own; run ${QM_LINK_TARGET}")
  return()
endif()
get_filename_component(folder "${link}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
file(CREATE_LINK "${QM_LINK_TARGET}" "${link}" RESULT failed SYMBOLIC)
if(failed)
  message(STATUS "Could not link ${QM_PATH_LINK} (${failed}); run ${QM_LINK_TARGET} or put its folder on the PATH")
else()
  message(STATUS "Linked: ${QM_PATH_LINK} -> ${QM_LINK_TARGET}")
endif()
