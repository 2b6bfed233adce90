# orvane_add_test(NAME [BACKENDS | POSTGRES] SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable; CTest sees each test case separately so they run in parallel.
# BACKENDS: every case runs twice, on SQLite (label "sqlite") and, with the prefix "pg.", on
# the shared throwaway PostgreSQL cluster (label "postgresql", fixture "postgres"); the tests
# choose the backend through tests/support/TestDatabase.h. POSTGRES: only the PostgreSQL run.
find_package(GTest REQUIRED)
include(GoogleTest)

# The cluster's folder: short, since it holds the server's Unix socket, and one per build tree.
string(MD5 _orvane_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_orvane_build_hash}" 0 10 _orvane_build_hash)
set(ORVANE_TEST_POSTGRES_DIR "/tmp/orvane-pg-${_orvane_build_hash}")

function(orvane_add_test name)
  cmake_parse_arguments(ARG "BACKENDS;POSTGRES" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    ORVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    ORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(NOT ARG_BACKENDS AND NOT ARG_POSTGRES)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 180)
    return()
  endif()
  if(ARG_BACKENDS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 180 LABELS sqlite)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "pg."
    PROPERTIES TIMEOUT 180 LABELS postgresql FIXTURES_REQUIRED postgres
      ENVIRONMENT "ORVANE_TEST_POSTGRES=${ORVANE_TEST_POSTGRES_DIR}")
endfunction()

# The throwaway PostgreSQL cluster of the BACKENDS tests: started once before the first of
# them, stopped and removed after the last.
function(orvane_add_postgres_fixture)
  set(script ${CMAKE_SOURCE_DIR}/scripts/postgres-cluster.sh)
  add_test(NAME postgres_cluster_start COMMAND ${script} start ${ORVANE_TEST_POSTGRES_DIR})
  add_test(NAME postgres_cluster_stop COMMAND ${script} stop ${ORVANE_TEST_POSTGRES_DIR})
  set_tests_properties(postgres_cluster_start PROPERTIES FIXTURES_SETUP postgres
    LABELS postgresql TIMEOUT 120)
  set_tests_properties(postgres_cluster_stop PROPERTIES FIXTURES_CLEANUP postgres
    LABELS postgresql TIMEOUT 60)
endfunction()

# orvane_add_qt_test(NAME SOURCES a.cpp LIBS lib1)
# One Qt Test executable driving real widgets on the offscreen platform. Screenshots go to
# ORVANE_SCREENSHOT_DIR (<build>/screenshots).
function(orvane_add_qt_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets Qt6::Test Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    ORVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    ORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 180 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
