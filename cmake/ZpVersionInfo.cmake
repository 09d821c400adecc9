# Version information of our programs and libraries.
#
#   zp_version_info(<target>
#     [VERSION 29.0.0.0]              file and product version (default: the project version)
#     [FILE_DESCRIPTION text] [PRODUCT_NAME text] [COMPANY_NAME text] [LEGAL_COPYRIGHT text]
#     [COMMENTS text] [INTERNAL_NAME text]
#     [FLAGS DEBUG PRERELEASE PATCHED PRIVATE SPECIAL INFOINFERRED]
#                                      (default: DEBUG in Debug builds)
#     [TRANSLATION 0405 04E2])          language and code page (default Czech, 1250)
#
# At build time zpversiongen writes the target's version block (VS_VERSIONINFO layout) into a
# generated source that places it in the ELF section ".zpversion"; TZpVersionInfo reads it from
# the file. Call it once per target, from any folder, after the target exists. The program
# calls it as zp_version_info(zephro FILE_DESCRIPTION "...") in its own CMakeLists.txt, or it
# is picked up by the defaults at the end of this file.

set(ZP_VERSION_INFO_GEN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/ZpVersionInfoGen.cpp)
if(NOT TARGET zpversiongen)
  add_executable(zpversiongen ${ZP_VERSION_INFO_GEN_SOURCE})
endif()

function(zp_version_info target)
  cmake_parse_arguments(PARSE_ARGV 1 ZPV ""
    "VERSION;FILE_DESCRIPTION;PRODUCT_NAME;COMPANY_NAME;LEGAL_COPYRIGHT;COMMENTS;INTERNAL_NAME"
    "FLAGS;TRANSLATION")
  if(ZPV_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zp_version_info: unknown arguments ${ZPV_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "zp_version_info: no target ${target}")
  endif()
  get_target_property(done ${target} ZP_VERSION_INFO)
  if(done)
    return()
  endif()
  set_target_properties(${target} PROPERTIES ZP_VERSION_INFO ON)

  if(NOT ZPV_VERSION)
    set(ZPV_VERSION ${CMAKE_PROJECT_VERSION})
  endif()
  # Always four numbers: 29.0.0 -> 29.0.0.0.
  string(REPLACE "." ";" parts "${ZPV_VERSION}")
  list(LENGTH parts count)
  while(count LESS 4)
    string(APPEND ZPV_VERSION ".0")
    math(EXPR count "${count} + 1")
  endwhile()
  if(NOT ZPV_PRODUCT_NAME)
    set(ZPV_PRODUCT_NAME "Zephro")
  endif()
  if(NOT ZPV_COMPANY_NAME)
    set(ZPV_COMPANY_NAME "Zephro")
  endif()
  if(NOT ZPV_INTERNAL_NAME)
    set(ZPV_INTERNAL_NAME ${target})
  endif()
  if(NOT ZPV_TRANSLATION)
    set(ZPV_TRANSLATION 0405 04E2)
  endif()
  list(JOIN ZPV_TRANSLATION ":" translation)

  set(flag_DEBUG 1)
  set(flag_PRERELEASE 2)
  set(flag_PATCHED 4)
  set(flag_PRIVATE 8)
  set(flag_INFOINFERRED 16)
  set(flag_SPECIAL 32)
  if(DEFINED ZPV_FLAGS)
    set(flags 0)
    foreach(flag IN LISTS ZPV_FLAGS)
      if(NOT DEFINED flag_${flag})
        message(FATAL_ERROR "zp_version_info: unknown flag ${flag}")
      endif()
      math(EXPR flags "${flags} | ${flag_${flag}}")
    endforeach()
  else()
    set(flags "$<IF:$<CONFIG:Debug>,1,0>")
  endif()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(file_type 1)
  elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(file_type 2)
  else()
    message(FATAL_ERROR "zp_version_info: ${target} is neither a program nor a shared library")
  endif()

  set(strings
    --string "CompanyName=${ZPV_COMPANY_NAME}"
    --string "FileVersion=${ZPV_VERSION}"
    --string "InternalName=${ZPV_INTERNAL_NAME}"
    --string "OriginalFilename=$<TARGET_FILE_NAME:${target}>"
    --string "ProductName=${ZPV_PRODUCT_NAME}"
    --string "ProductVersion=${ZPV_VERSION}")
  foreach(pair "FileDescription;FILE_DESCRIPTION" "LegalCopyright;LEGAL_COPYRIGHT" "Comments;COMMENTS")
    list(GET pair 0 key)
    list(GET pair 1 arg)
    if(DEFINED ZPV_${arg})
      list(APPEND strings --string "${key}=${ZPV_${arg}}")
    endif()
  endforeach()

  set(out ${CMAKE_BINARY_DIR}/zpversion/${target}_zpversion.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/zpversion
    COMMAND zpversiongen --output ${out} --file-version ${ZPV_VERSION} --file-type ${file_type}
            --flags ${flags} --translation ${translation} ${strings}
    DEPENDS zpversiongen
    COMMENT "Version information of ${target}"
    VERBATIM)
  # The custom target carries the rule, so the call may come from another folder than the target's.
  add_custom_target(${target}_zpversion DEPENDS ${out})
  add_dependencies(${target} ${target}_zpversion)
  target_sources(${target} PRIVATE ${out})
endfunction()

# The targets of this tree that carry version information, applied once every folder is read.
# A target that called zp_version_info itself is left as it is.
function(_zp_version_info_defaults)
  if(TARGET zephro29)
    zp_version_info(zephro29 FILE_DESCRIPTION "Zephro component package")
  endif()
  if(TARGET zephro)
    zp_version_info(zephro FILE_DESCRIPTION "Zephro")
  endif()
  if(TARGET zephro-server)
    zp_version_info(zephro-server FILE_DESCRIPTION "Zephro application server")
  endif()
  # The foundation tests read their own program's block back: fixed flags and texts.
  if(TARGET test_foundation)
    zp_version_info(test_foundation
      FILE_DESCRIPTION "Foundation tests"
      COMMENTS "Zkušební sestavení – čeština"
      LEGAL_COPYRIGHT "© Zephro"
      FLAGS DEBUG PRERELEASE)
  endif()
endfunction()
cmake_language(DEFER CALL _zp_version_info_defaults)
