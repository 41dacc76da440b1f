# The manual page as plain text for the Windows zip, run by the build:
# groff without any of the terminal's bold, underlining or overstriking.
execute_process(COMMAND "${GROFF}" -t -mandoc -Tutf8 -P-cbou "${PAGE}"
	OUTPUT_FILE "${TEXT}" COMMAND_ERROR_IS_FATAL ANY)
