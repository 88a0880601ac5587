# Generation of gSOAP serializers and stubs from a message definition header.
#
# Every service is generated with its own file prefix and C++ namespace and
# compiled with WITH_NOGLOBAL, so several services live in one process; the
# globals the gSOAP runtime expects come once from the soapenv library.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::GSOAPSSLPP)
  pkg_check_modules(GSOAPSSLPP REQUIRED IMPORTED_TARGET GLOBAL gsoapssl++)
endif()
find_program(KAVREL_SOAPCPP2 soapcpp2 REQUIRED)
set(KAVREL_GSOAP_IMPORT /usr/share/gsoap/import)

# kavrel_soapcpp2(<var> HEADER <file> PREFIX <name> SIDE CLIENT|SERVER
#                 [SOAP12] [PROXY <service name>...])
# Sets <var> to the generated sources and <var>_DIR to their folder. The
# prefix is also the C++ namespace of the generated code. SOAP12 generates
# SOAP 1.2 instead of 1.1; PROXY a client proxy class <service name>Proxy
# instead of the plain call functions, one per service the header declares.
function(kavrel_soapcpp2 var)
  cmake_parse_arguments(G "SOAP12" "HEADER;PREFIX;SIDE" "PROXY" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/gen_${G_PREFIX})
  set(version -1)
  if(G_SOAP12)
    set(version -2)
  endif()
  if(G_SIDE STREQUAL "SERVER")
    set(side -S)
    set(stub ${dir}/${G_PREFIX}Server.cpp)
  elseif(G_PROXY)
    set(side -C -j)
    list(TRANSFORM G_PROXY REPLACE "(.+)" "${dir}/${G_PREFIX}\\1Proxy.cpp" OUTPUT_VARIABLE stub)
  else()
    set(side -C)
    set(stub ${dir}/${G_PREFIX}Client.cpp)
  endif()
  set(files ${dir}/${G_PREFIX}C.cpp ${stub})
  add_custom_command(OUTPUT ${files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${KAVREL_SOAPCPP2} ${version} ${side} -x -L -w -p${G_PREFIX} -q${G_PREFIX}
            -I${KAVREL_GSOAP_IMPORT} -d ${dir} ${G_HEADER} 2> ${dir}/soapcpp2.log
    DEPENDS ${G_HEADER}
    COMMENT "soapcpp2 ${G_PREFIX}")
  # Generated code only: it has unused parameters by design.
  set_source_files_properties(${files} PROPERTIES
    COMPILE_OPTIONS "-Wno-unused-parameter;-Wno-unused-variable"
    COMPILE_DEFINITIONS WITH_NOGLOBAL)
  set(${var} ${files} PARENT_SCOPE)
  set(${var}_DIR ${dir} PARENT_SCOPE)
endfunction()

# kavrel_soap_client(<name> SOURCES ... [LIBS ...] [TEST_LIBS ...] [PREFIX <namespace>])
# A web-service client library: the deliverable <name> from its sources and
# the client stubs of soap/<name>_soap.h (in C++ namespace <name>, or PREFIX
# where an export has the library's name), with the SOAP frame compiled in
# and kept invisible; its tests in tests/ run against the testbed's servers.
function(kavrel_soap_client name)
  cmake_parse_arguments(C "" "PREFIX" "SOURCES;LIBS;TEST_LIBS" ${ARGN})
  if(NOT C_PREFIX)
    set(C_PREFIX ${name})
  endif()
  kavrel_soapcpp2(GEN HEADER ${CMAKE_CURRENT_SOURCE_DIR}/soap/${name}_soap.h PREFIX ${C_PREFIX} SIDE CLIENT)
  kavrel_shared_library(${name} SHARED ${C_SOURCES} ${GEN})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${GEN_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/platform/winapi/include)
  target_link_libraries(${name} PRIVATE soapframe ${C_LIBS})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    kavrel_test(${name}_tests SOURCES ${tests} LIBS ${name} soap_testbed ${C_TEST_LIBS} SANITIZE)
  endif()
endfunction()
