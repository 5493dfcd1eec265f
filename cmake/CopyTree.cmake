# cmake -DFROM=DIR -DTO=DIR -P CopyTree.cmake
#
# Copies the files of FROM into TO keeping their modification times, and skips a file TO
# already holds with the same time. The program reads some of them by their time (the tip
# of the day starts again at the first tip when "tips.txt" changed), so a rebuild must not
# make them look new.
cmake_minimum_required(VERSION 3.25)
foreach(var FROM TO)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CopyTree.cmake: ${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY "${TO}")
file(COPY "${FROM}/" DESTINATION "${TO}")
