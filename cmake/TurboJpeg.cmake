# libjpeg-turbo's TurboJPEG library, static with its SIMD code, cross-built by
# scripts/build-libjpeg-turbo.sh from Debian's source package into a cache outside the
# tree. The build runs it as a step of its own (target turbojpeg_build), not while
# configuring; the step returns at once when the cache matches the source version and
# configure line, and copies the result into <build>/libjpeg-turbo. Defines the imported
# target libjpeg-turbo::turbojpeg; its licence text goes into the run directory, as the
# library is linked into our binaries.
get_filename_component(turbojpeg_toolchain "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE)
set(turbojpeg_root ${CMAKE_BINARY_DIR}/libjpeg-turbo)
# Runs at every build: the script's own check of the cache is what decides.
add_custom_target(turbojpeg_build
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/use-cached-build.sh ${turbojpeg_root}
          ${CMAKE_SOURCE_DIR}/scripts/build-libjpeg-turbo.sh ${turbojpeg_toolchain}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${turbojpeg_root}/LICENSE.md ${LUMIVANE_DIST}/libjpeg-turbo-LICENSE.md
  BYPRODUCTS ${turbojpeg_root}/lib/libturbojpeg.a
  COMMENT "libjpeg-turbo from the cache (built there when missing)"
  VERBATIM)
# The imported target names it before the step has filled it.
file(MAKE_DIRECTORY ${turbojpeg_root}/include)
add_library(libjpeg-turbo::turbojpeg STATIC IMPORTED GLOBAL)
set_target_properties(libjpeg-turbo::turbojpeg PROPERTIES
  IMPORTED_LOCATION ${turbojpeg_root}/lib/libturbojpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${turbojpeg_root}/include)
add_dependencies(libjpeg-turbo::turbojpeg turbojpeg_build)
