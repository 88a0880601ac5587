# A library with its own copy of the window layer (linked in statically),
# which the cross-process tests' peer loads.
add_library(SecondLayerLib MODULE ${CMAKE_CURRENT_LIST_DIR}/../tests/libs/SecondLayerLib.cpp)
kavrel_warnings(SecondLayerLib)
target_link_libraries(SecondLayerLib PRIVATE winapi)
set_target_properties(SecondLayerLib PROPERTIES PREFIX "lib"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
function(winapi_second_layer_library_dependency)
  if(TARGET winapi_tests)
    add_dependencies(winapi_tests SecondLayerLib)
  endif()
endfunction()
cmake_language(DEFER CALL winapi_second_layer_library_dependency)
