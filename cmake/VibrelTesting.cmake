# vibrel_unit_test(<name> SOURCES ... LIBS ...): a fast GoogleTest executable,
# each test registered with CTest under the label "unit".
function(vibrel_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock_main)
  gtest_discover_tests(${name} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 120)
endfunction()

# vibrel_engine_test(<name> SOURCES ... LIBS ... [LAUNCHER ...]): a real-engine
# test (WebKitGTK under a display, Xvfb in CI), one CTest entry per executable,
# label "engine"; LAUNCHER is a command line the executable is run under.
function(vibrel_engine_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LAUNCHER" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock_main)
  add_test(NAME ${name} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS engine TIMEOUT 300)
endfunction()
