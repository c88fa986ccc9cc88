include(${CMAKE_CURRENT_LIST_DIR}/ZufPrecompiled.cmake)

# zuf_module(<target> DIRS <dir>... [FILES <file>...] [EXCLUDE <file>...] [DEPS <lib>...])
# A static library of every .cpp in the given folders (relative to the project root). The root is
# the only include directory of our own: headers are included by their path from it.
function(zuf_module target)
  cmake_parse_arguments(ARG "" "" "DIRS;FILES;EXCLUDE;DEPS" ${ARGN})
  set(sources)
  foreach(file ${ARG_FILES})
    if(EXISTS ${PROJECT_SOURCE_DIR}/${file})
      list(APPEND sources ${PROJECT_SOURCE_DIR}/${file})
    endif()
  endforeach()
  foreach(dir ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(file ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
  if("Qt6::Widgets" IN_LIST ARG_DEPS)
    zuf_precompile(${target} WIDGETS)
  else()
    zuf_precompile(${target})
  endif()
endfunction()

# zuf_add_tests(<name> <target> [SHARDS <n>]) : registers the GoogleTest executable <target> with
# CTest as <name>, or with SHARDS as <n> tests <name>_1 ... <name>_<n>, each a disjoint part of the
# suite (GoogleTest's own sharding, which deals out whatever tests the executable holds), so a long
# suite runs on several cores and each part stays well inside its time limit on a busy machine;
# together they run every test once. The target property ZUF_CTEST_NAMES lists the CTest names.
function(zuf_add_tests name target)
  cmake_parse_arguments(ARG "" "SHARDS" "" ${ARGN})
  if(ARG_SHARDS AND ARG_SHARDS GREATER 1)
    set(tests)
    foreach(shard RANGE 1 ${ARG_SHARDS})
      math(EXPR index "${shard} - 1")
      add_test(NAME ${name}_${shard} COMMAND ${target})
      set_property(TEST ${name}_${shard} APPEND PROPERTY ENVIRONMENT
                   GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
      list(APPEND tests ${name}_${shard})
    endforeach()
    # The long suites first, so they do not start last on a fresh build without timing data.
    set_tests_properties(${tests} PROPERTIES COST 100)
  else()
    set(tests ${name})
    add_test(NAME ${name} COMMAND ${target})
  endif()
  set_target_properties(${target} PROPERTIES ZUF_CTEST_NAMES "${tests}")
endfunction()

# zuf_test(<module> [DEPS <lib>...] [SHARDS <n>]) : one GoogleTest executable of every .cpp in
# tests/<module>/, with the shared test main, linked to the module's library, registered with CTest
# by zuf_add_tests.
function(zuf_test module)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${module}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name ${module})
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE zuf_test_main ${module} ${ARG_DEPS})
  target_compile_definitions(${name}_tests PRIVATE ZUF_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                             ZUF_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  # Line tables are enough to place a failing check; full debug information makes the test
  # code take nearly twice as long to compile. The libraries under test keep theirs.
  target_compile_options(${name}_tests PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  get_target_property(module_deps ${module} LINK_LIBRARIES)
  set(pch TESTS)
  if("Qt6::Widgets" IN_LIST module_deps)
    list(APPEND pch WIDGETS)
  endif()
  if("Qt6::Test" IN_LIST ARG_DEPS)
    list(APPEND pch QTEST)
  endif()
  zuf_precompile(${name}_tests ${pch})
  zuf_add_tests(${name} ${name}_tests SHARDS ${ARG_SHARDS})
  get_target_property(tests ${name}_tests ZUF_CTEST_NAMES)
  set_tests_properties(${tests} PROPERTIES TIMEOUT 600)
  if(ZUF_SANITIZE)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT
                 "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
endfunction()
