# Drawing: GDI and GDI+ on cairo and pango, fonts through fontconfig, JPEG
# through libjpeg (cairo codes PNG), X11 windows through Xlib and cairo-xlib,
# layered windows' shapes through the shape extension (Xext), the monitors
# through RandR (Xrandr).
pkg_check_modules(WINAPI_GDI_DEPS REQUIRED IMPORTED_TARGET
  cairo cairo-xlib pangocairo pangoft2 fontconfig libjpeg x11 xext xrandr)
target_link_libraries(winapi PUBLIC codepage PRIVATE PkgConfig::WINAPI_GDI_DEPS)
include(${CMAKE_CURRENT_LIST_DIR}/KavrelResources.cmake)

set(WINAPI_GDI_DIR ${CMAKE_CURRENT_LIST_DIR}/..)

# A library with resources of its own, loaded by the picture tests.
add_library(GdiResourceLib MODULE ${WINAPI_GDI_DIR}/tests/libs/GdiResourceLib.cpp)
kavrel_warnings(GdiResourceLib)
set_target_properties(GdiResourceLib PROPERTIES PREFIX "lib"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
kavrel_add_resources(GdiResourceLib 301 PNG ${WINAPI_GDI_DIR}/tests/data/cross16.png)

# The drawing tests read their pictures from tests/data and as resources of
# the test program; the program is made after this file, hence the deferral.
function(winapi_gdi_tests_setup)
  if(NOT TARGET winapi_tests)
    return()
  endif()
  add_dependencies(winapi_tests GdiResourceLib)
  target_compile_definitions(winapi_tests PRIVATE GDI_TEST_DATA="${WINAPI_GDI_DIR}/tests/data"
    GDI_TEST_OUTPUT="${CMAKE_BINARY_DIR}/artifacts")
  # The X11 test clicks with the X test extension.
  pkg_check_modules(WINAPI_XTST REQUIRED IMPORTED_TARGET xtst x11)
  target_link_libraries(winapi_tests PRIVATE PkgConfig::WINAPI_XTST)
  kavrel_add_resources(winapi_tests
    137 PNG ${WINAPI_GDI_DIR}/tests/data/cross16.png
    138 PNG ${WINAPI_GDI_DIR}/tests/data/tile32x24.png
    201 JPEG ${WINAPI_GDI_DIR}/tests/data/photo24x20.jpg
    202 BMP ${WINAPI_GDI_DIR}/tests/data/pic5x3.bmp)
endfunction()
cmake_language(DEFER CALL winapi_gdi_tests_setup)

kavrel_fuzz(fuzz_image_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz/fuzz_image_decode.cpp LIBS winapi)
