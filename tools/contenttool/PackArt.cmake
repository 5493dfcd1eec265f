# cmake -DSTAGE=DIR -DCONTENT=DIR -DSITETOOL=FILE [-DLOOSE=a;b] -P PackArt.cmake
#
# Makes the program folder CONTENT from the staged one STAGE: everything beside ART/ is
# copied as it stands; every folder of ART/ is packed by "sitetool gallery artdb" into
# CONTENT/ART (graphics.dat, map.dat and copies of the page files), except the folders
# named in LOOSE, which the program reads file by file and which are copied loose. The art
# folders are found in the stage, so art added later is packed without naming it here.
cmake_minimum_required(VERSION 3.25)
foreach(var STAGE CONTENT SITETOOL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PackArt.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${STAGE}/ART")
  message(FATAL_ERROR "PackArt.cmake: no art folder in ${STAGE}")
endif()
set(ENV{QT_QPA_PLATFORM} offscreen)

# The packed folder is made anew: a picture removed from the stage leaves no trace.
file(REMOVE_RECURSE "${CONTENT}/ART")
file(MAKE_DIRECTORY "${CONTENT}/ART")

file(GLOB staged LIST_DIRECTORIES true RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT staged)
foreach(entry ${staged})
  if(NOT entry STREQUAL "ART")
    file(COPY "${STAGE}/${entry}" DESTINATION "${CONTENT}")
  endif()
endforeach()

file(GLOB folders LIST_DIRECTORIES true RELATIVE "${STAGE}/ART" "${STAGE}/ART/*")
list(SORT folders)
foreach(folder ${folders})
  set(from "${STAGE}/ART/${folder}")
  if(NOT IS_DIRECTORY "${from}")
    message(FATAL_ERROR "PackArt.cmake: ${from} lies in the art folder but in no gallery folder")
  endif()
  if(folder IN_LIST LOOSE)
    file(COPY "${from}" DESTINATION "${CONTENT}/ART")
    continue()
  endif()
  execute_process(COMMAND "${SITETOOL}" gallery artdb "${from}" "${CONTENT}/ART/${folder}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "PackArt.cmake: cannot pack ${from}")
  endif()
endforeach()
