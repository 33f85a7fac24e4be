# Run at build time: copies the contents of SOURCE (the repository's data/) into DESTINATION (the
# build's program folder) and puts an empty Wexo.ini there unless one exists.
file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(entry IN LISTS entries)
  get_filename_component(folder "${entry}" DIRECTORY)
  file(MAKE_DIRECTORY "${DESTINATION}/${folder}")
  get_filename_component(name "${entry}" NAME)
  if(NOT name STREQUAL ".gitkeep")
    file(COPY_FILE "${SOURCE}/${entry}" "${DESTINATION}/${entry}" ONLY_IF_DIFFERENT)
  endif()
endforeach()
if(NOT EXISTS "${DESTINATION}/Wexo.ini")
  file(TOUCH "${DESTINATION}/Wexo.ini")
endif()
