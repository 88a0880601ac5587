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

# kavrel_shared_library(<name> SHARED|MODULE [NODELETE] sources...): a
# deliverable library whose only visible symbols are those of its interface
# list, <name>.exports beside the CMakeLists.txt that builds it. Each line of
# the list is one function (or data symbol) of the interface, given by every
# name and number under which GetProcAddress finds it:
#   a symbol name      exported as a dynamic symbol (C++ names mangled);
#   a number           its export ordinal, in the library's ordinal table;
#   a name _Name@n     the decorated standard-call name the table keeps.
# A decorated name without its plain name on the line is published only
# decorated. "#" begins a comment.
# The list becomes the library's version script: its own code is compiled
# with hidden visibility and its interface marked with an export macro, and
# the script also keeps local what the macro cannot reach: the symbols of
# the static layers and generated code linked in, and the standard library's
# template code, which is visible by its own declaration.
# NODELETE keeps the library mapped after its last FreeLibrary: for code that
# leaves pointers to itself behind in the process (window classes that
# outlive the library, registrations in a shared runtime).
function(kavrel_shared_library name kind)
  cmake_parse_arguments(L "NODELETE" "" "" ${ARGN})
  add_library(${name} ${kind} ${L_UNPARSED_ARGUMENTS})
  kavrel_warnings(${name})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    PREFIX "lib")
  # Every symbol resolved at link time; sanitizer builds leave the runtime's
  # symbols to the program that loads the library.
  if(NOT KAVREL_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  if(L_NODELETE)
    target_link_options(${name} PRIVATE -Wl,-z,nodelete)
  endif()

  set(list ${CMAKE_CURRENT_SOURCE_DIR}/${name}.exports)
  if(NOT EXISTS ${list})
    message(FATAL_ERROR "${name}: no interface list ${list}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  kavrel_export_symbols(${list} symbols)
  set(script "/* The interface of ${name}, from ${name}.exports; nothing else is visible. */\n{\n")
  if(symbols)
    string(APPEND script "  global:\n")
    foreach(symbol IN LISTS symbols)
      string(APPEND script "    ${symbol};\n")
    endforeach()
  endif()
  string(APPEND script "  local: *;\n};\n")
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  file(CONFIGURE OUTPUT ${map} CONTENT "${script}" @ONLY)
  target_link_options(${name} PRIVATE -Wl,--version-script=${map})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
  set_property(GLOBAL APPEND PROPERTY KAVREL_EXPORTING_LIBRARIES ${name})
  set_property(TARGET ${name} PROPERTY KAVREL_EXPORT_LIST ${list})
endfunction()

# kavrel_export_symbols(<list file> <var>): the dynamic symbols an interface
# list names (its tokens that are neither ordinals nor decorated names).
function(kavrel_export_symbols list var)
  file(STRINGS ${list} lines)
  set(symbols)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX MATCHALL "[^ \t]+" tokens "${line}")
    foreach(token IN LISTS tokens)
      if(NOT token MATCHES "^[0-9]+$" AND NOT token MATCHES "@")
        list(APPEND symbols ${token})
      endif()
    endforeach()
  endforeach()
  set(${var} ${symbols} PARENT_SCOPE)
endfunction()
