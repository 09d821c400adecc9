# Module libraries: what the server delivers into the client's "Lib" folder.
#
#   zp_add_module(<name> VERSION 2025.1.3 SOURCES ... [DEFINITIONS ...] [DESCRIPTION text])
#
# Builds <build>/modules/<name>.so (no "lib" prefix: the menu names the file), linked with the
# package, with its version block (cmake/ZpVersionInfo.cmake), and its archive
# <build>/modules/<name>.so.zip, which "zephro-server module add" takes.
# Info-ZIP writes each entry's sizes into its local header, which the program's reader checks
# against the central directory (a streamed archive with data descriptors is refused).
find_program(ZP_ZIP_PROGRAM zip REQUIRED)

function(zp_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 ZPM "" "VERSION;DESCRIPTION" "SOURCES;DEFINITIONS")
  if(NOT ZPM_VERSION)
    message(FATAL_ERROR "zp_add_module: ${name} needs a VERSION")
  endif()
  if(NOT ZPM_DESCRIPTION)
    set(ZPM_DESCRIPTION "Zephro module ${name}")
  endif()
  add_library(${name} MODULE ${ZPM_SOURCES})
  target_compile_options(${name} PRIVATE ${ZP_SANITIZE_COMPILE_OPTIONS})
  target_include_directories(${name} PRIVATE ${ZP_SRC_ROOT} ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ${ZPM_DEFINITIONS})
  target_link_libraries(${name} PRIVATE zephro29)
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden UNITY_BUILD OFF
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
  zp_version_info(${name} VERSION ${ZPM_VERSION} FILE_DESCRIPTION "${ZPM_DESCRIPTION}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rm -f ${name}.so.zip
    COMMAND ${ZP_ZIP_PROGRAM} -q -X ${name}.so.zip ${name}.so
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/modules
    VERBATIM)
endfunction()
