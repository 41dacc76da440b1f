# Read by cpack before it packs: unless SOURCE_DATE_EPOCH is set already,
# the files in the packages get the time of the last commit, so that two
# builds of one commit give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
	execute_process(COMMAND git log -1 --format=%ct
		WORKING_DIRECTORY "${CPACK_QUILM_SOURCE_DIR}"
		OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
		ERROR_QUIET RESULT_VARIABLE git_failed)
	if(NOT git_failed AND commit_time MATCHES "^[0-9]+$")
		set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
	endif()
endif()
