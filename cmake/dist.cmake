# Makes the release tarball of the commit checked out, run by the dist
# target: OUTPUT_DIR/NAME.tar.gz holds every tracked file under NAME/, and
# the stamp NAME/SOURCE_DATE_EPOCH with the commit's time, from which
# packages built where there is no git take their dates. The tarball's
# SHA-256 sum goes beside it. Every run on one commit gives the same bytes.
execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct HEAD
	OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
	RESULT_VARIABLE git_failed)
if(git_failed OR NOT commit_time MATCHES "^[0-9]+$")
	message(FATAL_ERROR "dist needs a git checkout of quilm")
endif()

set(stamp_dir "${OUTPUT_DIR}/dist-stamp")
file(MAKE_DIRECTORY "${stamp_dir}")
file(WRITE "${stamp_dir}/SOURCE_DATE_EPOCH" "${commit_time}\n")
set(tarball "${OUTPUT_DIR}/${NAME}.tar.gz")
execute_process(
	COMMAND git -C "${SOURCE_DIR}" archive --format=tar --prefix=${NAME}/
		"--add-file=${stamp_dir}/SOURCE_DATE_EPOCH" HEAD
	COMMAND gzip -9n
	OUTPUT_FILE "${tarball}" COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 "${tarball}" sum)
file(WRITE "${tarball}.sha256" "${sum}  ${NAME}.tar.gz\n")
message(STATUS "${tarball}\n   sha256 ${sum}")
