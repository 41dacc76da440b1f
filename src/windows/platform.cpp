// The platform on Windows: the shell leaves wildcards to the program (see
// wildcards.cpp), names are UTF-16, standard output and standard error are
// written as binary, the CR LFs made by quilm, and a console interprets
// escape sequences only when asked to.
#include "platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "utf8.h"
#include "wildcards.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace platform {
namespace {

// The console's mode as quilm found it, put back when it ends.
HANDLE console_output = INVALID_HANDLE_VALUE;
DWORD mode_found = 0;

void restore_console_mode()
{
	SetConsoleMode(console_output, mode_found);
}

// Every write to standard output, and every message on the console, holds
// writing. Once the run is ending, no write starts any more, and the
// reset, written holding it, is the last thing the console gets.
SRWLOCK writing = SRWLOCK_INIT;
std::atomic<bool> ending{false};

// Takes writing for a write, which is then let go with stop_writing.
void start_writing()
{
	AcquireSRWLockExclusive(&writing);
	if (ending) {
		// The run is ending on Ctrl-C, whose handler writes the reset
		// and lets the system end the program: nothing may follow.
		ReleaseSRWLockExclusive(&writing);
		Sleep(INFINITE);
	}
}

void stop_writing()
{
	ReleaseSRWLockExclusive(&writing);
}

// Ctrl-C, Ctrl-Break and closing the window end the program without its
// exit handlers, often halfway through a bold or reverse picture. The
// console is put back to normal text, and then gets its mode back: in
// that order, as the reset is a sequence only while the mode asks for
// them. The system's own handler then ends the program as it would have.
BOOL WINAPI reset_before_ending(DWORD /*event*/)
{
	// A write under way ends first; a console that holds its output back
	// (paused, or with text being selected) is not waited for long.
	ending = true;
	for (int tries = 0; tries < 100; ++tries) {
		if (TryAcquireSRWLockExclusive(&writing))
			break;
		Sleep(10);
	}
	static constexpr char reset[] = "\x1b[0m";
	DWORD written = 0;
	WriteFile(console_output, reset, sizeof reset - 1, &written, nullptr);
	restore_console_mode();
	return FALSE;
}

// The C library hands the handle out as an integer; it is a handle all the
// same, so the cast loses nothing an optimizer could use.
HANDLE handle_of(int fd)
{
	// NOLINTNEXTLINE(performance-no-int-to-ptr)
	return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool is_console(HANDLE handle)
{
	DWORD mode = 0;
	return GetConsoleMode(handle, &mode) != 0;
}

// The names as the run takes them, a list that ends in a null pointer,
// lasting until the program ends; a deque never moves what it holds.
char **lasting_names(const std::vector<std::string> &names, int *count)
{
	static std::deque<std::string> strings;
	static std::deque<std::vector<char *>> lists;
	std::vector<char *> &list = lists.emplace_back();
	std::transform(names.begin(), names.end(), std::back_inserter(list),
		       [](const std::string &name) {
			       return strings.emplace_back(name).data();
		       });
	*count = static_cast<int>(list.size());
	list.push_back(nullptr);
	return list.data();
}

} // namespace

// quilm makes every byte of its output, line ends included, so the C
// library is not to turn LF into CR LF behind it.
void set_binary_output() noexcept
{
	_setmode(1, _O_BINARY);
	_setmode(2, _O_BINARY);
}

char **arguments(int argc, char *argv[], int *count)
{
	// The C library's argv holds the names in the ANSI code page, which
	// cannot spell every name; the wide command line can.
	int wide_count = 0;
	wchar_t **const wide_args =
		CommandLineToArgvW(GetCommandLineW(), &wide_count);
	if (wide_args == nullptr) {
		*count = argc - 1;
		return argv + 1;
	}
	std::vector<std::string> args;
	for (int i = 1; i < wide_count; ++i)
		args.push_back(utf8(wide_args[i]));
	LocalFree(wide_args);
	return lasting_names(args, count);
}

// Every Windows console tool answers /? with its usage, and no Windows file
// can be called that.
bool asks_for_usage(const char *arg) noexcept
{
	return std::strcmp(arg, "/?") == 0;
}

char **expand_wildcards(char **names, int *count)
{
	std::vector<std::string> expanded;
	for (int i = 0; i < *count; ++i) {
		const std::vector<std::string> found =
			wildcard_matches(names[i]);
		expanded.insert(expanded.end(), found.begin(), found.end());
	}
	return lasting_names(expanded, count);
}

int open_image(const char *path)
{
	const int file = _wopen(wide(path).c_str(), _O_RDONLY | _O_BINARY);
	if (file < 0)
		return -1;
	struct _stat64 status = {};
	if (_fstat64(file, &status) == 0 &&
	    (status.st_mode & _S_IFMT) == _S_IFDIR) {
		_close(file);
		return -1;
	}
	return file;
}

long read_image(int file, unsigned char *buffer, std::size_t size)
{
	return _read(file, buffer, static_cast<unsigned>(size));
}

void close_image(int file)
{
	_close(file);
}

// At most 1 KiB is written at a time, as the C library's text mode wrote
// it: Ctrl-C's handler waits for the write under way before it writes the
// reset, and a console takes long over a large one, longer than the
// handler waits. A file or a pipe gets blocks of 512 bytes anyway.
constexpr std::size_t largest_write = 1024;

long write_some(int fd, const char *bytes, std::size_t count)
{
	count = std::min(count, largest_write);
	start_writing();
	const long written = _write(fd, bytes, static_cast<unsigned>(count));
	stop_writing();
	return written;
}

// The null device is a character device too, but no console.
bool is_terminal(int fd) noexcept
{
	return is_console(handle_of(fd));
}

// The console window's rows, not those of the buffer behind it, which
// keeps the lines scrolled off the window.
ScreenSize screen_size() noexcept
{
	CONSOLE_SCREEN_BUFFER_INFO console = {};
	if (!GetConsoleScreenBufferInfo(handle_of(1), &console))
		return {0, 0};
	return {console.srWindow.Bottom - console.srWindow.Top + 1,
		console.srWindow.Right - console.srWindow.Left + 1};
}

// A Windows console, even with escape sequences on, keeps line wrap on
// ESC[=7l.
bool terminal_takes_start_sequence() noexcept
{
	return false;
}

const char *line_end() noexcept
{
	return "\r\n";
}

void enable_escape_sequences()
{
	const HANDLE handle = handle_of(1);
	DWORD mode = 0;
	if (!GetConsoleMode(handle, &mode))
		return;
	// Consoles before Windows 10 refuse the mode; the sequences then pass
	// through as they are.
	if (!SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
		return;
	console_output = handle;
	mode_found = mode;
	std::atexit(restore_console_mode);
	SetConsoleCtrlHandler(reset_before_ending, TRUE);
}

bool wait_for_user()
{
	char reply[4];
	return std::scanf("%1s", reply) == 1 || !std::ferror(stdin);
}

void write_error(const char *bytes, std::size_t count)
{
	// A console shows UTF-16 written to it as such, whatever its code
	// page; a file or a pipe gets UTF-8. The handle is descriptor 2's, the
	// one is_terminal asks about.
	const HANDLE handle = handle_of(2);
	if (is_console(handle)) {
		const std::wstring text = wide(std::string(bytes, count));
		DWORD written = 0;
		// The console may be standard output's too, whose reset on
		// Ctrl-C no message may follow.
		start_writing();
		WriteConsoleW(handle, text.data(),
			      static_cast<DWORD>(text.size()), &written,
			      nullptr);
		stop_writing();
		return;
	}
	// Written straight to the descriptor, as standard output is, so that
	// it lands where that stands in a file both share.
	for (std::size_t done = 0; done < count;) {
		const int written = _write(2, bytes + done,
					   static_cast<unsigned>(count - done));
		if (written <= 0)
			return;
		done += static_cast<std::size_t>(written);
	}
}

} // namespace platform
