# The program's core icon strips: zpiconstripgen renders resources/icons/icon-map.txt from the
# Breeze icon theme (and the project's artwork) into <build>/icons/i12 ... i192, the files that
# zephro seeds its icon cache from and that zephro-server keeps for its clients.
#
#   zp_icon_strips()          defines the target zpiconstrips and ZP_ICON_STRIP_DIR

find_package(Qt6 REQUIRED COMPONENTS Svg)
set(ZP_ICON_THEME_DIR /usr/share/icons/breeze CACHE PATH "The SVG icon theme the core icon strips are rendered from")
set(ZP_ICON_STRIP_DIR ${CMAKE_BINARY_DIR}/icons)

function(zp_icon_strips)
  if(NOT EXISTS ${ZP_ICON_THEME_DIR}/index.theme)
    message(FATAL_ERROR "No icon theme at ${ZP_ICON_THEME_DIR}: scripts/install-deps installs breeze-icon-theme")
  endif()
  add_executable(zpiconstripgen ${CMAKE_SOURCE_DIR}/cmake/ZpIconStripGen.cpp)
  target_link_libraries(zpiconstripgen PRIVATE Qt6::Gui Qt6::Svg)
  set(map ${CMAKE_SOURCE_DIR}/resources/icons/icon-map.txt)
  file(GLOB artwork CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/artwork/*.svg)
  set(strips)
  foreach(size 12 16 17 18 19 20 21 22 24 25 26 27 28 29 30 32 33 36 40 48 60 64 66 68 70 72 73 76 80 86 88 89
          96 112 128 160 192)
    list(APPEND strips ${ZP_ICON_STRIP_DIR}/i${size})
  endforeach()
  # The renderer needs no display; a sanitizer build must not fail on the GUI libraries' leaks.
  add_custom_command(OUTPUT ${strips}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:zpiconstripgen> --map ${map} --theme ${ZP_ICON_THEME_DIR}
            --artwork ${CMAKE_SOURCE_DIR}/resources/artwork --output-dir ${ZP_ICON_STRIP_DIR}
    DEPENDS zpiconstripgen ${map} ${artwork}
    COMMENT "Core icon strips"
    VERBATIM)
  add_custom_target(zpiconstrips ALL DEPENDS ${strips})
endfunction()
