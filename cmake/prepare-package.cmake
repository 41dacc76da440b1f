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
# share/licenses is for RPM, which marks it as the licence. The lintian
# overrides are Debian's alone.
if(CPACK_GENERATOR STREQUAL "DEB")
	file(REMOVE_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/licenses")
else()
	file(REMOVE_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/lintian")
endif()

# Every file and folder staged gets the time of the release's commit
# (source-date.cmake), whatever time it had: the samples and the licence
# come from the source tree with the time they were checked out at, which
# in a clone kept for long is older than the commit, where packers clamp
# only times that are newer, so that two clones would pack different
# bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
	file(GLOB_RECURSE staged LIST_DIRECTORIES true
		"${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
	if(staged)
		execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}"
			${staged} COMMAND_ERROR_IS_FATAL ANY)
	endif()
endif()
