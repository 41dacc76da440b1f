// The platform on Windows: the shell leaves wildcards to the program (see
// wildcards_windows.cpp), names are UTF-16, standard output and standard
// error are the C library's text streams, which write LF as CR LF, and a
// console interprets escape sequences only when asked to.
#include "platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "utf8_windows.h"
#include "wildcards_windows.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

std::wstring wide(const std::string &text)
{
	const int size = static_cast<int>(text.size());
	const int length =
		MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
	std::wstring converted(static_cast<std::size_t>(length), L'\0');
	MultiByteToWideChar(CP_UTF8, 0, text.data(), size, converted.data(),
			    length);
	return converted;
}

std::string utf8(const wchar_t *text)
{
	const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0,
					       nullptr, nullptr);
	if (length <= 1)
		return {};
	std::string converted(static_cast<std::size_t>(length), '\0');
	WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), length,
			    nullptr, nullptr);
	converted.pop_back(); // the terminating NUL
	return converted;
}

namespace platform {
namespace {

// The console's mode as quilm found it, put back when it ends.
HANDLE console_output = INVALID_HANDLE_VALUE;
DWORD mode_found = 0;

void restore_console_mode()
{
	SetConsoleMode(console_output, mode_found);
}

// Ctrl-C and closing the window end the program without its exit
// handlers; the console gets its mode back all the same.
BOOL WINAPI restore_before_ending(DWORD /*event*/)
{
	restore_console_mode();
	return FALSE;
}

HANDLE handle_of(int fd)
{
	return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool is_console(HANDLE handle)
{
	DWORD mode = 0;
	return GetConsoleMode(handle, &mode) != 0;
}

// Names handed out to the run, kept until the program ends; a deque never
// moves what it holds.
char **kept_list(const std::vector<std::string> &names, int *count)
{
	static std::deque<std::string> kept;
	static std::deque<std::vector<char *>> lists;
	std::vector<char *> &list = lists.emplace_back();
	std::transform(names.begin(), names.end(), std::back_inserter(list),
		       [](const std::string &name) {
			       return kept.emplace_back(name).data();
		       });
	*count = static_cast<int>(list.size());
	list.push_back(nullptr);
	return list.data();
}

} // namespace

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
	return kept_list(args, count);
}

char **expand_wildcards(char **names, int *count)
{
	std::vector<std::string> expanded;
	for (int i = 0; i < *count; ++i) {
		const std::vector<std::string> found =
			::expand_wildcards(names[i]);
		expanded.insert(expanded.end(), found.begin(), found.end());
	}
	return kept_list(expanded, count);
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

// Standard output is in text mode, so the C library writes every LF as
// CR LF and counts the bytes it was given.
long write_some(int fd, const char *bytes, std::size_t count)
{
	return _write(fd, bytes, static_cast<unsigned>(count));
}

// The null device is a character device too, but no console.
bool is_terminal(int fd) noexcept
{
	return is_console(handle_of(fd));
}

// A Windows console, even with escape sequences on, keeps line wrap on
// ESC[=7l.
bool terminal_takes_start_sequence() noexcept
{
	return false;
}

// Names come from the wide command line and go to UTF-8.
bool names_are_utf8() noexcept
{
	return true;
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
	SetConsoleCtrlHandler(restore_before_ending, TRUE);
}

void write_message(const char *what, const char *subject)
{
	// A console shows UTF-16 written to it as such, whatever its code
	// page; a file or a pipe gets UTF-8.
	const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
	if (is_console(handle)) {
		const std::wstring text =
			wide(std::string(what) + " " + subject + "\r\n");
		DWORD written = 0;
		WriteConsoleW(handle, text.data(),
			      static_cast<DWORD>(text.size()), &written,
			      nullptr);
		return;
	}
	std::fprintf(stderr, "%s %s\n", what, subject);
}

} // namespace platform
