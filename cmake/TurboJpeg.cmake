# libjpeg-turbo's TurboJPEG library, static with its SIMD code, cross-built by
# scripts/build-libjpeg-turbo.sh from Debian's source package into a cache outside the
# tree. Defines the imported target libjpeg-turbo::turbojpeg; its licence text goes into
# the run directory, as the library is linked into our binaries.
get_filename_component(turbojpeg_toolchain "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE)
# Returns at once when the cached build matches the source version and configure line.
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-libjpeg-turbo.sh ${turbojpeg_toolchain}
  OUTPUT_VARIABLE turbojpeg_root OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE turbojpeg_result)
if(NOT turbojpeg_result EQUAL 0 OR NOT EXISTS "${turbojpeg_root}/lib/libturbojpeg.a")
  message(FATAL_ERROR "scripts/build-libjpeg-turbo.sh failed (${turbojpeg_result})")
endif()
add_library(libjpeg-turbo::turbojpeg STATIC IMPORTED GLOBAL)
set_target_properties(libjpeg-turbo::turbojpeg PROPERTIES
  IMPORTED_LOCATION ${turbojpeg_root}/lib/libturbojpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${turbojpeg_root}/include)
configure_file(${turbojpeg_root}/LICENSE.md ${LUMIVANE_DIST}/libjpeg-turbo-LICENSE.md COPYONLY)
