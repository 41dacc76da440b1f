# quilm.exe for Windows (the windows preset, toolchain.cmake beside this
# file): the program with its version resource and manifest, and a zip
# with a folder of its own.
enable_language(RC)
set(windows_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(quilm_core PRIVATE ${windows_dir}/platform.cpp
	${windows_dir}/wildcards.cpp ${windows_dir}/utf8.cpp)
target_include_directories(quilm_core PUBLIC ${windows_dir})
# quilm.exe, and the tests, run on a Windows with nothing else installed:
# the C++ and thread libraries are linked in. The link time is left out
# of the file, so that builds repeat.
target_link_options(quilm_core PUBLIC -static -Wl,--no-insert-timestamp)

# The version and the copyright shown in quilm.exe's properties, and its
# manifest.
configure_file(${windows_dir}/quilm.rc.in quilm.rc @ONLY)
target_sources(quilm PRIVATE ${PROJECT_BINARY_DIR}/quilm.rc)
# The resource compiler reports no dependencies: without this an edited
# manifest would leave quilm.exe with the old one.
set_source_files_properties(${PROJECT_BINARY_DIR}/quilm.rc PROPERTIES
	OBJECT_DEPENDS ${windows_dir}/quilm.manifest)

# The zip (cpack -G ZIP): a folder of its own with quilm.exe, the licence,
# a README for Windows users, the manual as plain text written for Windows
# and the sample screens. Text files end their lines in CR LF, as every
# Windows editor reads them.
configure_file(doc/README-windows.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(doc/quilm-windows.txt.in quilm.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(TARGETS quilm RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/quilm.txt
	${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
install(FILES ${sample_screens} DESTINATION examples)
set(CPACK_GENERATOR ZIP)
