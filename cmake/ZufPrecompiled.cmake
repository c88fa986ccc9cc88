# Precompiled headers for the standard, Qt Widgets and GoogleTest headers. Most of a translation
# unit's time here goes into parsing them again (an editor source reads some 150,000 lines of
# headers), so each larger target parses them once. Only outside headers go in: a change to one of
# ours still rebuilds only the files that include it.
#
# g++ before 13 drops the "#pragma GCC diagnostic" settings of a precompiled header, among them the
# ones with which the standard library silences its own false array-bounds and string-operation
# warnings on string concatenations, which would then stop the build. With that compiler the
# program's own headers are parsed as before; the tests, most of a build's time, precompile theirs
# with those three warnings off in their own code (builds with ccache precompile nothing and keep
# them; clang checks the tests with its own).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(ZUF_PCH_WORKS OFF)
  set(ZUF_PCH_TEST_OPTIONS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
else()
  set(ZUF_PCH_WORKS ON)
  set(ZUF_PCH_TEST_OPTIONS)
endif()

# ccache cannot cache a compile that reads a precompiled header unless its sloppiness settings
# allow it, so with a compiler launcher the headers are parsed as before and the cache does the
# work; without one (a fresh build, CI) they are precompiled.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(zuf_pch_default OFF)
else()
  set(zuf_pch_default ON)
endif()
option(ZUF_PCH "Precompile the standard, Qt and GoogleTest headers of the larger targets"
       ${zuf_pch_default})

# Targets of fewer sources parse the headers about as often as building the header would cost.
set(ZUF_PCH_MIN_SOURCES 4)

# The standard headers most sources include.
set(ZUF_PCH_STD
    <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdlib> <cstring> <functional> <list>
    <map> <memory> <string> <string_view> <utility> <vector>)

# The Qt headers the editor's sources and their headers include most; only for targets that link
# Qt Widgets, so nothing below the editor sees a widget header it did not include itself.
set(ZUF_PCH_WIDGETS
    <QAbstractButton> <QApplication> <QComboBox> <QEvent> <QImage> <QKeyEvent> <QLineEdit>
    <QMouseEvent> <QPainter> <QPixmap> <QPointer> <QTimer> <QWheelEvent> <QWidget>)

# zuf_precompile(<target> [TESTS] [WIDGETS] [QTEST])
function(zuf_precompile target)
  cmake_parse_arguments(ARG "TESTS;WIDGETS;QTEST" "" "" ${ARGN})
  if(NOT ZUF_PCH OR (NOT ZUF_PCH_WORKS AND NOT ARG_TESTS))
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS ZUF_PCH_MIN_SOURCES)
    return()
  endif()
  set(headers ${ZUF_PCH_STD})
  if(ARG_TESTS)
    list(APPEND headers <filesystem> <gtest/gtest.h>)
  endif()
  if(ARG_WIDGETS)
    list(APPEND headers ${ZUF_PCH_WIDGETS})
  endif()
  if(ARG_QTEST)
    list(APPEND headers <QTest>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(ARG_TESTS AND ZUF_PCH_TEST_OPTIONS)
    target_compile_options(${target} PRIVATE ${ZUF_PCH_TEST_OPTIONS})
  endif()
endfunction()
