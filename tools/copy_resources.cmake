# Copies the shipped data (everything under resources/ but the Info.plist template) into the
# bundle's Resources folder. Files that are already up to date are skipped.
file(MAKE_DIRECTORY ${TARGET_DIR})
file(GLOB entries LIST_DIRECTORIES true ${SOURCE_DIR}/*)
foreach(entry ${entries})
  get_filename_component(name ${entry} NAME)
  if(NOT name STREQUAL "Info.plist.in")
    file(COPY ${entry} DESTINATION ${TARGET_DIR})
  endif()
endforeach()

# Each skin's description in the other languages.
if(SKIN_NAMES)
  set(SKIN_LIBRARY ${TARGET_DIR}/skin)
  include(${CMAKE_CURRENT_LIST_DIR}/localise_skins.cmake)
endif()
