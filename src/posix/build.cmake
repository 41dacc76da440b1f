# quilm on Linux and other POSIX systems: the program, its manual page and
# the packages distributions want.
target_sources(quilm_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/platform.cpp)

# Release builds are hardened the way distributions build. These come
# before the flags a packager passes (CXXFLAGS and LDFLAGS, read by CMake
# at the first configure, and CPPFLAGS), so that theirs win; a fortify
# level of theirs replaces ours rather than redefining it.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
	set(hardening "-fstack-protector-strong -Wformat -Werror=format-security")
	if(NOT "${CMAKE_CXX_FLAGS} ${QUILM_CPPFLAGS}" MATCHES "_FORTIFY_SOURCE")
		string(PREPEND hardening "-D_FORTIFY_SOURCE=2 ")
	endif()
	string(PREPEND CMAKE_CXX_FLAGS "${hardening} ")
	string(PREPEND CMAKE_EXE_LINKER_FLAGS "-Wl,-z,relro,-z,now ")
endif()

# Installing: the program, its manual page with the version in it, the
# licence and changes in the form distributions want them, and the sample
# screens where distributions keep examples.
configure_file(doc/quilm.1.in quilm.1 @ONLY)
include(GNUInstallDirs)
install(TARGETS quilm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/quilm.1
	DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${package_docs}/copyright ${package_docs}/changelog
	DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${sample_screens}
	DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES LICENSE
	DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/quilm)
install(FILES cmake/lintian-overrides
	DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME quilm)

# cpack -G DEB and cpack -G RPM in the build directory.
set(CPACK_GENERATOR DEB RPM)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
