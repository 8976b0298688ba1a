# How the sanitizers run the engine tests and the programs they start (which
# inherit the environment; the engine's own processes are not sanitized and
# ignore it):
# - GLib's slice allocator hands its blocks to malloc, and freed GLib memory
#   is cleared, so the sanitizers see every block and no stale pointer keeps
#   a leak alive;
# - allocation stacks are unwound in full (GLib, GTK and WebKit are built
#   without frame pointers), so that a suppression can tell a one-time
#   allocation inside them from a leak of ours that merely passes through them;
# - stack memory is checked for use after its function returned: a callback
#   that outlives the frame it captured;
# - dynamic thread-local storage is not tracked: GCC 12's sanitizer runtime
#   misreads it on this C library, and the leak check then crashes at exit.
set(VIBREL_SANITIZER_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:intercept_tls_get_addr=0"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/ubsan.supp:print_stacktrace=1:halt_on_error=1"
  "G_SLICE=always-malloc"
  "G_DEBUG=gc-friendly")

# vibrel_unit_test(<name> SOURCES ... LIBS ...): a fast GoogleTest executable,
# each test registered with CTest under the label "unit". On Windows, where
# every run starts Wine, the executable is one CTest entry, labelled "unit"
# and "windows".
function(vibrel_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock_main)
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "unit;windows" TIMEOUT 300)
  else()
    gtest_discover_tests(${name} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 120)
  endif()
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
  if(VIBREL_SANITIZE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VIBREL_SANITIZER_ENVIRONMENT}")
  endif()
endfunction()
