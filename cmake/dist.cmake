# Makes the release tarball of the commit checked out, run by the dist
# target: OUTPUT_DIR/NAME.tar.gz holds every tracked file under NAME/, and
# the stamp NAME/SOURCE_DATE_EPOCH with the commit's time, from which
# packages built where there is no git take their dates. Files are 0644,
# programs and folders 0755, as in release tarballs. The tarball's SHA-256
# sum goes beside it. Every run on one commit gives the same bytes.
execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct HEAD
	OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
	RESULT_VARIABLE git_failed)
if(git_failed OR NOT commit_time MATCHES "^[0-9]+$")
	message(FATAL_ERROR "dist needs a git checkout of quilm")
endif()

# The tarball is the commit's, which its stamp dates and which anyone can
# check out to make it again; changes to tracked files that are not
# committed would be silently left out, so they stop it.
execute_process(COMMAND git -C "${SOURCE_DIR}" update-index -q --refresh)
execute_process(COMMAND git -C "${SOURCE_DIR}" diff-index --quiet HEAD --
	RESULT_VARIABLE uncommitted)
if(uncommitted)
	message(FATAL_ERROR "dist packs the last commit, and tracked files "
		"have changes that are not in it: commit or stash them first "
		"(git status shows them)")
endif()

set(stamp_dir "${OUTPUT_DIR}/dist-stamp")
file(MAKE_DIRECTORY "${stamp_dir}")
file(WRITE "${stamp_dir}/SOURCE_DATE_EPOCH" "${commit_time}\n")
set(tarball "${OUTPUT_DIR}/${NAME}.tar.gz")
execute_process(
	COMMAND git -C "${SOURCE_DIR}" -c tar.umask=0022 archive --format=tar
		--prefix=${NAME}/
		"--add-file=${stamp_dir}/SOURCE_DATE_EPOCH" HEAD
	COMMAND gzip -9n
	OUTPUT_FILE "${tarball}" COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 "${tarball}" sum)
file(WRITE "${tarball}.sha256" "${sum}  ${NAME}.tar.gz\n")
message(STATUS "${tarball}\n   sha256 ${sum}")
