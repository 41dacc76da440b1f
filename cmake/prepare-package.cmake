# Run by CPack on the staged tree before packing.
#
# The program, stripped already, also loses the compiler's notes on how it
# was built, as distributions strip it.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS programs)
	execute_process(COMMAND "${CPACK_QUILM_STRIP}" --remove-section=.comment
		--remove-section=.note "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Every manual page and the changelog are gzipped, as Debian policy asks,
# without a time stamp so that builds repeat.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.[1-9]")
list(FILTER pages INCLUDE REGEX "/man/man[1-9]/[^/]+$")
file(GLOB_RECURSE changelogs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/changelog")
foreach(file IN LISTS pages changelogs)
	execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Debian keeps the licence in share/doc/quilm/copyright alone; the copy in
# share/licenses is for RPM, which marks it as the licence.
if(CPACK_GENERATOR STREQUAL "DEB")
	file(REMOVE_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/licenses")
endif()
