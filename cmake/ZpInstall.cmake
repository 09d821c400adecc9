# What "cmake --install" puts under the prefix: the two programs in bin/, the package library in
# lib/, the core icon strips in share/zephro/icons. The installed files find each other relative to
# where they lie ($ORIGIN), never through the build tree's paths that the build's RUNPATH holds.
include(GNUInstallDirs)
file(RELATIVE_PATH zp_bin_to_lib ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set_target_properties(zephro zephro-server PROPERTIES INSTALL_RPATH "$ORIGIN/${zp_bin_to_lib}")
set_target_properties(zephro29 PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS zephro zephro-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS zephro29 LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
install(DIRECTORY ${ZP_ICON_STRIP_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zephro/icons)
