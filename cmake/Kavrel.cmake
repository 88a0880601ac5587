# Shared build rules of the project's modules.

# Our own code builds with warnings on and kept at zero.
function(kavrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

if(KAVREL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(KAVREL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()

if(KAVREL_FUZZ)
  # Libraries get coverage instrumentation; the fuzz programs add the driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# kavrel_test(<name> SOURCES ... LIBS ... [ENV VAR=value ...])
# A GoogleTest program run through CTest; each test case is one CTest test.
# Test programs run from the output folder, beside the libraries and files
# they load.
# SANITIZE marks a test that scripts/test.sh also runs in the address and
# thread sanitizer builds. SERIAL runs each test case alone: for cases that
# measure a stream's pace, which a machine busy with other tests distorts.
function(kavrel_test name)
  cmake_parse_arguments(T "SANITIZE;SERIAL" "TIMEOUT;LOCK" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(T_SANITIZE)
    list(APPEND T_LABELS sanitize)
    set_property(GLOBAL APPEND PROPERTY KAVREL_SANITIZE_TESTS ${name})
  endif()
  add_executable(${name} ${T_SOURCES})
  kavrel_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_ENV)
    list(APPEND props ENVIRONMENT "${T_ENV}")
  endif()
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(T_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${props})
endfunction()

# kavrel_fuzz(<name> SOURCES ... LIBS ...): a libFuzzer target, built only
# with KAVREL_FUZZ (clang). scripts/test.sh runs each for a bounded time.
function(kavrel_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KAVREL_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY KAVREL_FUZZ_TARGETS ${name})
endfunction()

# kavrel_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program.
function(kavrel_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KAVREL_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  kavrel_warnings(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# kavrel_shared_library(<name> SHARED|MODULE sources...): a deliverable
# library whose only visible symbols are those marked KAVREL_API.
function(kavrel_shared_library name kind)
  add_library(${name} ${kind} ${ARGN})
  kavrel_warnings(${name})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    PREFIX "lib")
  # Every symbol resolved at link time; sanitizer builds leave the runtime's
  # symbols to the program that loads the library.
  if(NOT KAVREL_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
