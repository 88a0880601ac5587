# The library that the module tests load by name: it exports functions by
# name and through an ordinal table.
add_library(ModuleTestLib MODULE ${CMAKE_CURRENT_LIST_DIR}/../tests/libs/ModuleTestLib.cpp)
kavrel_warnings(ModuleTestLib)
target_include_directories(ModuleTestLib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../include)
set_target_properties(ModuleTestLib PROPERTIES PREFIX "lib"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# The test program is defined after this file is read.
function(winapi_module_test_library_dependency)
  if(TARGET winapi_tests)
    add_dependencies(winapi_tests ModuleTestLib)
  endif()
endfunction()
cmake_language(DEFER CALL winapi_module_test_library_dependency)
