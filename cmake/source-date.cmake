# Read by cpack before it packs: unless SOURCE_DATE_EPOCH is set already,
# the files in the packages get the time of the release's commit, so that
# two builds of one commit give the same bytes. A release tarball records
# that time in its file SOURCE_DATE_EPOCH; a git checkout has it in git.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
	set(stamp "${CPACK_QUILM_SOURCE_DIR}/SOURCE_DATE_EPOCH")
	if(EXISTS "${stamp}")
		file(STRINGS "${stamp}" commit_time LIMIT_COUNT 1)
	else()
		execute_process(COMMAND git log -1 --format=%ct
			WORKING_DIRECTORY "${CPACK_QUILM_SOURCE_DIR}"
			OUTPUT_VARIABLE commit_time
			OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
	endif()
	if(commit_time MATCHES "^[0-9]+$")
		set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
	endif()
endif()
