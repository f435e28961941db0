# FFmpeg (LGPL shared libraries, AV1 through dav1d), cross-built from Debian's source
# packages by scripts/build-ffmpeg.sh into a cache outside the tree. Defines the imported
# targets FFmpeg::avutil, FFmpeg::swresample, FFmpeg::swscale, FFmpeg::avcodec and
# FFmpeg::avformat, and the target ffmpeg_dist that stages the DLLs, their licence texts and
# the rebuild notes into the run directory. Anything that links one of the libraries
# depends on ffmpeg_dist through the imported target.
set(LUMIVANE_FFMPEG_ROOT "" CACHE PATH "A prebuilt FFmpeg install folder (empty: build it)")
if(LUMIVANE_FFMPEG_ROOT)
  set(ffmpeg_root ${LUMIVANE_FFMPEG_ROOT})
else()
  # Returns at once when the cached build matches the sources and configure line.
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-ffmpeg.sh
    OUTPUT_VARIABLE ffmpeg_root OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE ffmpeg_result)
  if(NOT ffmpeg_result EQUAL 0 OR NOT EXISTS "${ffmpeg_root}/include/libavutil/avutil.h")
    message(FATAL_ERROR "scripts/build-ffmpeg.sh failed (${ffmpeg_result})")
  endif()
endif()

file(GLOB ffmpeg_dlls ${ffmpeg_root}/bin/*.dll)
file(GLOB ffmpeg_notes ${ffmpeg_root}/share/lumivane/*.txt)
# Tests and benchmarks that link the libraries run from their own folders.
add_custom_target(ffmpeg_dist
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ffmpeg_dlls} ${ffmpeg_notes} ${LUMIVANE_DIST}/
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests ${CMAKE_BINARY_DIR}/bench/video
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ffmpeg_dlls} ${CMAKE_BINARY_DIR}/tests/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ffmpeg_dlls} ${CMAKE_BINARY_DIR}/bench/video/
  COMMENT "Staging the FFmpeg DLLs")

# name, then the libraries it links
function(lumivane_ffmpeg_library name)
  file(GLOB dll ${ffmpeg_root}/bin/${name}-*.dll)
  add_library(FFmpeg::${name} SHARED IMPORTED GLOBAL)
  set_target_properties(FFmpeg::${name} PROPERTIES
    IMPORTED_LOCATION ${dll}
    IMPORTED_IMPLIB ${ffmpeg_root}/lib/lib${name}.dll.a
    INTERFACE_INCLUDE_DIRECTORIES ${ffmpeg_root}/include
    INTERFACE_LINK_LIBRARIES "${ARGN}")
  # The program only runs with the DLLs beside it.
  add_dependencies(FFmpeg::${name} ffmpeg_dist)
endfunction()

lumivane_ffmpeg_library(avutil)
lumivane_ffmpeg_library(swresample FFmpeg::avutil)
lumivane_ffmpeg_library(swscale FFmpeg::avutil)
lumivane_ffmpeg_library(avcodec FFmpeg::avutil FFmpeg::swresample)
lumivane_ffmpeg_library(avformat FFmpeg::avcodec FFmpeg::avutil)
