# kavrel_add_resources(<target> <id> <type> <file> [<id> <type> <file> ...])
# Links the files into <target> (a program or a shared library) as its
# resources, found with FindResource(module, MAKEINTRESOURCE(id), type).
# The generated source goes into the target itself: a static library would
# leave it out of the programs that link it.
include_guard(GLOBAL)
set(KAVREL_RESOURCE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/scripts/ResourceEmbed.cmake CACHE INTERNAL "")
function(kavrel_add_resources target)
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR rem "${n} % 3")
  if(n EQUAL 0 OR NOT rem EQUAL 0)
    message(FATAL_ERROR "kavrel_add_resources(${target}): give id, type and file for each resource")
  endif()
  set(entries "")
  set(files "")
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR ti "${i} + 1")
    math(EXPR fi "${i} + 2")
    list(GET args ${i} id)
    list(GET args ${ti} type)
    list(GET args ${fi} file)
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND entries "${id}|${type}|${file}")
    list(APPEND files ${file})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  string(REPLACE ";" "," entry_arg "${entries}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DENTRIES=${entry_arg}" -P ${KAVREL_RESOURCE_SCRIPT}
    DEPENDS ${files} ${KAVREL_RESOURCE_SCRIPT}
    COMMENT "Embedding resources of ${target}" VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE winapi)
endfunction()
