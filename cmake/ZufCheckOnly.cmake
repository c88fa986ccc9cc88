# A build for a compiler's warnings alone (ZUF_CHECK_ONLY): every source of ours is parsed and
# checked as a normal build would compile it, with the same options and warnings, but no code is
# generated and nothing is archived or linked; each object, library and program is an empty file
# that stands for it, so Ninja still rebuilds only what changed. A front end's warnings need no
# code, and the code and the links are most of a build's time.
#
# Only for clang, whose -Wall -Wextra warnings all come from its front end; g++ gives some of its
# warnings only while it optimises, so its builds stay whole.
if(NOT ZUF_CHECK_ONLY)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ZUF_CHECK_ONLY needs clang: g++ gives some warnings only when it optimises")
endif()

# The compile still writes the dependency file the rule asks for; the object it does not write is
# touched. A precompiled header is made as usual (its source gets no -fsyntax-only below), since
# parsing the headers again in every source would cost more than the code does.
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILE_OBJECT "${CMAKE_${lang}_COMPILE_OBJECT}" "touch <OBJECT>")
  set(CMAKE_${lang}_ARCHIVE_CREATE "touch <TARGET>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "touch <TARGET>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "touch <TARGET>")
  set(CMAKE_${lang}_LINK_EXECUTABLE "touch <TARGET>")
endforeach()

# ZUF_CHECK_SKIP: targets whose sources another clang build of the same tree compiles with the same
# warnings (scripts/test: the fuzz build's libraries), so they are not parsed here again.
set(ZUF_CHECK_SKIP "" CACHE STRING "Targets whose sources a check-only build leaves out")

# zuf_check_only_sources(<dir>) : -fsyntax-only on the sources of every target made in <dir> and
# the folders below it, none on those of ZUF_CHECK_SKIP. Called once every target exists.
function(zuf_check_only_sources dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(checked)
    foreach(source ${sources})
      if(source MATCHES "\\.(c|cc|cpp)$")
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
        list(APPEND checked ${source})
      endif()
    endforeach()
    if(NOT checked)
      continue()
    endif()
    if(target IN_LIST ZUF_CHECK_SKIP)
      set_property(SOURCE ${checked} TARGET_DIRECTORY ${target} PROPERTY HEADER_FILE_ONLY ON)
      set_target_properties(${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON AUTOMOC OFF)
    else()
      set_property(SOURCE ${checked} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
                   -fsyntax-only)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    zuf_check_only_sources(${subdir})
  endforeach()
endfunction()
