# What "cmake --install" puts under the prefix: the two programs in bin/, the package library in
# lib/, the core icon strips in share/zephro/icons. The installed programs find the library
# relative to where they lie ($ORIGIN/../lib), never through the build tree's paths that the
# build's RUNPATH holds.
#
# The files are installed as files and the programs' RUNPATH is set at install: an install rule
# for the targets would make CMake pad the build tree's RUNPATH for its rewrite, and that padding
# is an empty entry, which the loader takes for the current folder.
include(GNUInstallDirs)
file(RELATIVE_PATH ZP_BIN_TO_LIB ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
install(PROGRAMS $<TARGET_FILE:zephro> $<TARGET_FILE:zephro-server> DESTINATION ${CMAKE_INSTALL_BINDIR})
# The library's own dependencies are the system's; its RUNPATH names only a system folder.
install(FILES $<TARGET_FILE:zephro29> $<TARGET_SONAME_FILE:zephro29> DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(CODE "foreach(program zephro zephro-server)
  file(RPATH_SET FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
       NEW_RPATH \"\\\$ORIGIN/${ZP_BIN_TO_LIB}\")
endforeach()")
install(DIRECTORY ${ZP_ICON_STRIP_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zephro/icons)
