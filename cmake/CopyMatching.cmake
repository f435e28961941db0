# cmake -DFROM=<folder> -DPATTERN=<glob> -DTO=<folder> -P CopyMatching.cmake
# Copies the files in FROM matching PATTERN into TO at build time, for files whose names
# (such as an FFmpeg DLL's version) are known only once a build step has made them.
# file(COPY) keeps the time stamps and skips a file already there with the same one.
file(GLOB files "${FROM}/${PATTERN}")
if(NOT files)
  message(FATAL_ERROR "No ${PATTERN} in ${FROM}")
endif()
file(MAKE_DIRECTORY "${TO}")
file(COPY ${files} DESTINATION "${TO}")
