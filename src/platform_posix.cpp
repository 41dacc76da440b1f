// The platform on Linux and other POSIX systems: the shell has expanded the
// wildcards, names are bytes, and a terminal interprets escape sequences
// as it is.
#include "platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

char **arguments(int argc, char *argv[], int *count)
{
	*count = argc - 1;
	return argv + 1;
}

char **expand_wildcards(char **names, int * /*count*/)
{
	return names;
}

int open_image(const char *path)
{
	const int file = open(path, O_RDONLY);
	if (file < 0)
		return -1;
	// A directory opens and fails only when read; it is no screen image,
	// so it fails here, before anything is written for it.
	struct stat status = {};
	if (fstat(file, &status) == 0 && S_ISDIR(status.st_mode)) {
		close(file);
		return -1;
	}
	return file;
}

long read_image(int file, unsigned char *buffer, std::size_t size)
{
	for (;;) {
		const ssize_t count = read(file, buffer, size);
		if (count >= 0 || errno != EINTR)
			return count;
	}
}

void close_image(int file)
{
	close(file);
}

long write_some(int fd, const char *bytes, std::size_t count)
{
	for (;;) {
		const ssize_t written = write(fd, bytes, count);
		if (written >= 0 || errno != EINTR)
			return written;
	}
}

bool is_terminal(int fd) noexcept
{
	return isatty(fd) != 0;
}

// No terminal of today turns line wrap off on ESC[=7l.
bool terminal_takes_start_sequence() noexcept
{
	return false;
}

void enable_escape_sequences() {}

bool names_are_utf8() noexcept
{
	return true;
}

void write_message(const char *what, const char *subject)
{
	std::fprintf(stderr, "%s %s\n", what, subject);
}

} // namespace platform
