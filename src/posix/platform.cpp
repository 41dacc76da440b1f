// The platform on Linux and other POSIX systems: the shell has expanded the
// wildcards, names are bytes, and a terminal interprets escape sequences
// as it is, but is put back to normal text when a signal ends the picture.
#include "platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace platform {

// POSIX has no text mode: every byte is written as it is.
void set_binary_output() noexcept {}

char **arguments(int argc, char *argv[], int *count)
{
	*count = argc - 1;
	return argv + 1;
}

// "/?" and "--help" are names a file can have.
bool asks_for_usage(const char * /*arg*/) noexcept
{
	return false;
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

ScreenSize screen_size() noexcept
{
	winsize size = {};
	if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
		return {0, 0};
	return {size.ws_row, size.ws_col};
}

// No terminal of today turns line wrap off on ESC[=7l.
bool terminal_takes_start_sequence() noexcept
{
	return false;
}

namespace {

// The signals that end a run from outside: Ctrl-C, kill's default and the
// terminal going away.
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

// How long the reset may wait for a terminal that is reading, but whose
// buffer is full just then: far less than the second within which a run
// must end, and far more than a terminal that reads takes to make room.
// A terminal that reads nothing (a stalled ssh session, one paused with
// Ctrl-S) never makes room, and the run ends without the reset.
constexpr int reset_wait_ms = 250;

// Leaves the terminal in normal text, whatever rendition the picture had
// reached, when it can take the reset soon, then ends the program as the
// signal would have, so that the shell sees it killed by the signal. Only
// async-signal-safe calls: the text buffered in the program is left as it
// is. The write waits for no terminal: poll says first whether there is
// room, which leaves the descriptor's flags, shared with every other
// program on the terminal, as they are. The other ending signals are held
// while this runs, and then dropped, so that the first signal alone
// decides how the program ends, and ends it once; the signal, raised again
// with its default action, is held until the handler returns and then ends
// the program, which so never sees the errno the calls may have set.
extern "C" void reset_and_end(int signal_number)
{
	static constexpr char reset[] = "\x1b[0m";
	pollfd terminal = {STDOUT_FILENO, POLLOUT, 0};
	if (poll(&terminal, 1, reset_wait_ms) == 1 &&
	    (terminal.revents & POLLOUT) != 0) {
		ssize_t ignored = write(STDOUT_FILENO, reset, sizeof reset - 1);
		static_cast<void>(ignored);
	}
	struct sigaction action = {};
	sigemptyset(&action.sa_mask);
	action.sa_handler = SIG_IGN;
	for (const int other : ending_signals)
		if (other != signal_number)
			sigaction(other, &action, nullptr);
	action.sa_handler = SIG_DFL;
	sigaction(signal_number, &action, nullptr);
	raise(signal_number);
}

} // namespace

// A terminal interprets escape sequences as it is; what it needs is not to
// be left bold or in reverse video when the run is ended halfway. A signal
// that the program was started to ignore, as under nohup, stays ignored.
void enable_escape_sequences()
{
	for (const int signal_number : ending_signals) {
		struct sigaction action = {};
		if (sigaction(signal_number, nullptr, &action) != 0 ||
		    action.sa_handler == SIG_IGN)
			continue;
		action.sa_handler = reset_and_end;
		sigemptyset(&action.sa_mask);
		for (const int other : ending_signals)
			sigaddset(&action.sa_mask, other);
		action.sa_flags = 0;
		sigaction(signal_number, &action, nullptr);
	}
}

const char *line_end() noexcept
{
	return "\n";
}

bool wait_for_user()
{
	char reply[4];
	return std::scanf("%1s", reply) == 1 || !std::ferror(stdin);
}

void write_error(const char *bytes, std::size_t count)
{
	while (count > 0) {
		const long written = write_some(STDERR_FILENO, bytes, count);
		if (written <= 0)
			return;
		bytes += written;
		count -= static_cast<std::size_t>(written);
	}
}

} // namespace platform
