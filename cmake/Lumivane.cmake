# lumivane_test(<subsystem>.<name> SOURCES ... LIBS ... [GBK] [TIMEOUT s] [MAIN_OWN] [CASES filter])
# One GoogleTest executable per call, run under Wine by ctest on an X server and a Wine
# server of its own (scripts/own-desktop.sh), so tests run side by side. DESKTOP: the
# test shows windows, takes screenshots or runs the program (label "desktop").
# CASES: a GoogleTest filter, when the program's other cases run under another name
# (lumivane_test_cases).
function(lumivane_test name)
  cmake_parse_arguments(T "GBK;MAIN_OWN;DESKTOP" "TIMEOUT;CASES" "SOURCES;LIBS" ${ARGN})
  string(REPLACE "." "_" exe "test_${name}")
  add_executable(${exe} ${T_SOURCES})
  if(T_MAIN_OWN)
    target_link_libraries(${exe} PRIVATE gtest ${T_LIBS})
  else()
    target_link_libraries(${exe} PRIVATE lv_testmain ${T_LIBS})
  endif()
  if(T_GBK)
    target_link_libraries(${exe} PRIVATE lv_gbk)
  endif()
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(filter)
  if(T_CASES)
    set(filter --gtest_filter=${T_CASES})
  endif()
  add_test(NAME ${name} COMMAND ${exe} ${filter})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${LUMIVANE_TEST_ENVIRONMENT}")
  if(T_DESKTOP)
    set_tests_properties(${name} PROPERTIES LABELS desktop)
  endif()
endfunction()

# Where tests find the build, the sources and the run directory.
set(LUMIVANE_TEST_ENVIRONMENT
  "LUMIVANE_BUILD=${CMAKE_BINARY_DIR};LUMIVANE_SOURCE=${CMAKE_SOURCE_DIR};LUMIVANE_DIST=${LUMIVANE_DIST}")

# lumivane_test_cases(<name> <program target> <GoogleTest filter> [property value ...])
# Some cases of a lumivane_test program under a name of their own: a long program then
# runs side by side with itself, or a few of its cases run alone.
function(lumivane_test_cases name exe cases)
  add_test(NAME ${name} COMMAND ${exe} --gtest_filter=${cases})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 ENVIRONMENT "${LUMIVANE_TEST_ENVIRONMENT}" LABELS desktop ${ARGN})
endfunction()

# Copies a built binary into the run directory (build/dist/<subdir>).
function(lumivane_stage target subdir)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMIVANE_DIST}/${subdir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${LUMIVANE_DIST}/${subdir}/)
endfunction()

# Links lv_warnings_as_errors into every target built in these folders and the folders
# below them, whichever order they were added in (third_party's are not among them).
function(lumivane_warnings_as_errors)
  foreach(dir ${ARGN})
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        # Its own compile only: nothing that links it inherits the option.
        set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARIES lv_warnings_as_errors)
      endif()
    endforeach()
    get_property(below DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    if(below)
      lumivane_warnings_as_errors(${below})
    endif()
  endforeach()
endfunction()

# Header-only libraries come from Debian's host packages. The cross compiler must not
# search the host's /usr/include (its C headers would shadow mingw's), so the library's
# own folder is found there and copied beside the build, behind an imported target.
function(lumivane_host_headers target header folder)
  string(MAKE_C_IDENTIFIER "${target}" var)
  find_path(LUMIVANE_${var}_DIR ${header} NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(dest ${CMAKE_BINARY_DIR}/host-include/${var})
  file(COPY ${LUMIVANE_${var}_DIR}/${folder} DESTINATION ${dest})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${dest})
endfunction()
