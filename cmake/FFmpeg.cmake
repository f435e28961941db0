# FFmpeg (LGPL shared libraries, AV1 through dav1d), cross-built from Debian's source
# packages by scripts/build-ffmpeg.sh into a cache outside the tree. The build runs it as a
# step of its own (target ffmpeg_build, before anything that links FFmpeg), not while
# configuring; the step returns at once when the cache matches the sources and configure
# line, and copies the result into <build>/ffmpeg. Defines the imported targets
# FFmpeg::avutil, FFmpeg::swresample, FFmpeg::swscale, FFmpeg::avcodec and
# FFmpeg::avformat, the target ffmpeg_dist that stages the DLLs, their licence texts and
# the rebuild notes into the run directory, and lumivane_ffmpeg_dll_copy for other
# folders. Anything that links one of the libraries depends on ffmpeg_dist through the
# imported target.
set(LUMIVANE_FFMPEG_ROOT "" CACHE PATH "A prebuilt FFmpeg install folder (empty: build it)")
if(LUMIVANE_FFMPEG_ROOT)
  set(ffmpeg_root ${LUMIVANE_FFMPEG_ROOT})
  add_custom_target(ffmpeg_build)
else()
  set(ffmpeg_root ${CMAKE_BINARY_DIR}/ffmpeg)
  set(ffmpeg_implibs)
  foreach(name avutil swresample swscale avcodec avformat)
    list(APPEND ffmpeg_implibs ${ffmpeg_root}/lib/lib${name}.dll.a)
  endforeach()
  # Runs at every build: the script's own check of the cache is what decides.
  add_custom_target(ffmpeg_build
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/use-cached-build.sh ${ffmpeg_root}
            ${CMAKE_SOURCE_DIR}/scripts/build-ffmpeg.sh
    BYPRODUCTS ${ffmpeg_implibs}
    COMMENT "FFmpeg from the cache (built there when missing)"
    VERBATIM)
endif()
# The imported targets name it before the step has filled it.
file(MAKE_DIRECTORY ${ffmpeg_root}/include)

# lumivane_ffmpeg_dll_copy(<variable> <library> <folder>): sets <variable> to a command
# that copies the library's DLL into the folder, for a COMMAND of a custom target or
# command. The DLL's name carries its version, known only once the build step has run.
function(lumivane_ffmpeg_dll_copy variable library folder)
  set(${variable} ${CMAKE_COMMAND} -DFROM=${ffmpeg_root}/bin -DPATTERN=${library}-*.dll -DTO=${folder}
      -P ${CMAKE_SOURCE_DIR}/cmake/CopyMatching.cmake PARENT_SCOPE)
endfunction()

# Tests and benchmarks that link the libraries run from their own folders.
set(ffmpeg_dist_commands)
foreach(folder ${LUMIVANE_DIST} ${CMAKE_BINARY_DIR}/tests ${CMAKE_BINARY_DIR}/bench/video)
  list(APPEND ffmpeg_dist_commands
    COMMAND ${CMAKE_COMMAND} -DFROM=${ffmpeg_root}/bin -DPATTERN=*.dll -DTO=${folder}
            -P ${CMAKE_SOURCE_DIR}/cmake/CopyMatching.cmake)
endforeach()
add_custom_target(ffmpeg_dist
  ${ffmpeg_dist_commands}
  COMMAND ${CMAKE_COMMAND} -DFROM=${ffmpeg_root}/share/lumivane -DPATTERN=*.txt -DTO=${LUMIVANE_DIST}
          -P ${CMAKE_SOURCE_DIR}/cmake/CopyMatching.cmake
  COMMENT "Staging the FFmpeg DLLs")
add_dependencies(ffmpeg_dist ffmpeg_build)

# name, then the libraries it links. Linking needs only the import library; the DLL is
# staged by ffmpeg_dist.
function(lumivane_ffmpeg_library name)
  add_library(FFmpeg::${name} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(FFmpeg::${name} PROPERTIES
    IMPORTED_LOCATION ${ffmpeg_root}/lib/lib${name}.dll.a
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
