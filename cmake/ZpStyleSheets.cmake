# The package's style sheets: zpstylesheetgen paints the seven PNG sheets at build time into
# <build>/zpstyles/, and they are compiled into the target as Qt resources ":/zephro29/<NAME>"
# (the names the style painters load).
#
#   zp_style_sheets(<target>)

set(ZP_STYLE_SHEET_GEN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/ZpStyleSheetGen.cpp)

function(zp_style_sheets target)
  if(NOT TARGET zpstylesheetgen)
    add_executable(zpstylesheetgen ${ZP_STYLE_SHEET_GEN_SOURCE})
    target_link_libraries(zpstylesheetgen PRIVATE Qt6::Gui)
  endif()
  set(names ZPSTYLE_BUTTON ZPSTYLE_BUTTON_FLAT ZPSTYLE_BUTTON_APPMODULELIST ZPSTYLE_BUTTON_APPISMENU
    ZPSTYLE_TABS ZPSTYLE_TABS_WINDOWS ZPSTYLE_RADIOCHECK_SMALL)
  set(dir ${CMAKE_BINARY_DIR}/zpstyles)
  set(pngs)
  foreach(name IN LISTS names)
    list(APPEND pngs ${dir}/${name}.png)
  endforeach()
  # The painter needs no display; a sanitizer build must not fail on the GUI libraries' leaks.
  add_custom_command(OUTPUT ${pngs}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:zpstylesheetgen> --output-dir ${dir}
    DEPENDS zpstylesheetgen
    COMMENT "Style sheets of ${target}"
    VERBATIM)
  foreach(name IN LISTS names)
    set_source_files_properties(${dir}/${name}.png PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS ${name})
  endforeach()
  qt_add_resources(${target} zpstyles PREFIX /zephro29 BASE ${dir} FILES ${pngs})
endfunction()
