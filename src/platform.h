// What differs between the systems quilm runs on, behind one interface:
// each system has a folder of its own beside the core (posix/, windows/
// and dos/), of which the build takes one. The renderer and the run never
// ask which system they are on.
#ifndef QUILM_PLATFORM_H
#define QUILM_PLATFORM_H

#include <cstddef>

// The interface is plain C types on purpose: the POSIX side uses nothing
// of the C++ library, so quilm does not load it there.
namespace platform {

// How much of an image is read at a time, and the most a terminal is
// written at once. A DOS .COM program holds its code, its data and its
// stack in one segment of 64 KiB, so the DOS build makes both smaller
// (dos/build.cmake). Elsewhere both are 64 KiB.
#ifndef QUILM_IMAGE_BLOCK
#define QUILM_IMAGE_BLOCK 65536
#endif
#ifndef QUILM_TERMINAL_BLOCK
#define QUILM_TERMINAL_BLOCK 65536
#endif
// Marks the large objects that are written before they are read (the image
// block, the output's buffer), which the DOS start-up code then need not
// clear as it clears the rest of the data; elsewhere the system gives all
// data at zero for nothing, and the mark is empty.
#ifndef QUILM_WRITTEN_BEFORE_READ
#define QUILM_WRITTEN_BEFORE_READ
#endif

// Whether names are in UTF-8, or in a code page of one byte for each
// character (DOS, whose build says so), whose bytes 80-FF are all letters.
// A terminal shows them accordingly. Known when quilm is built, so that a
// build leaves out the form it has no use for.
#ifndef QUILM_NAMES_ARE_UTF8
#define QUILM_NAMES_ARE_UTF8 true
#endif

inline constexpr bool names_are_utf8 = QUILM_NAMES_ARE_UTF8;
inline constexpr std::size_t image_block = QUILM_IMAGE_BLOCK;
inline constexpr std::size_t terminal_block = QUILM_TERMINAL_BLOCK;

// Makes standard output and standard error take what is written to them
// as it is, line ends included, where the C library would turn LF into
// CR LF (Windows). The run's first call, before anything is written.
void set_binary_output() noexcept;

// The arguments after the program's name, count of them, in UTF-8 where
// the system has names in another form. They last until the program ends.
char **arguments(int argc, char *argv[], int *count);

// Whether arg, the first argument, asks for the usage the way the system's
// own commands are asked (/? on Windows); it then goes to standard output.
// Where no such word is known, every argument is a file name.
bool asks_for_usage(const char *arg) noexcept;

// File names as the user meant them, *count updated. Where the shell
// leaves wildcards to the program (Windows), each name holding * or ?
// becomes the names of the files that match it, never of folders, in name
// order, or stays as it is when none does. They last until the program ends.
char **expand_wildcards(char **names, int *count);

// Opens a screen image for reading as binary, every byte data. Returns its
// descriptor, or -1 when it cannot be opened or is a directory.
int open_image(const char *path);

// Reads at most size bytes; returns how many, 0 at the end of the file or
// -1 on an error. An interrupted read is tried again.
long read_image(int file, unsigned char *buffer, std::size_t size);

void close_image(int file);

// Writes at most count bytes, at least one, to the descriptor fd as they
// are; returns how many of the bytes were taken, or -1 on a failure. An
// interrupted write that took nothing is tried again. The one exception is
// the DOS console, which leaves out the line end of a row that has already
// wrapped onto the next line, and counts it as taken.
long write_some(int fd, const char *bytes, std::size_t count);

// Whether fd is a terminal or a console, not a file, a pipe or a device
// such as the null device.
bool is_terminal(int fd) noexcept;

// Whether the terminal on standard output takes the start-up sequence of
// a DOS ANSI console as it is, line wrap off included: the DOS console
// does; the terminals and consoles of other systems get the erase alone.
bool terminal_takes_start_sequence() noexcept;

// The screen that the terminal on standard output shows: its rows and
// columns, the window's and not its history's where it keeps one (rows 0
// where the system cannot tell).
struct ScreenSize {
	int rows;
	int columns;
};
ScreenSize screen_size() noexcept;

// Asks the terminal on standard output to interpret escape sequences
// where it must be asked (a Windows console), until the program ends.
// Where it cannot, they pass through as they are. A run that Ctrl-C or
// another signal ends from then on leaves the terminal in normal text
// where the terminal takes it, and ends at once all the same where not.
void enable_escape_sequences();

// The end of a line in the system's text files, the bytes written after
// every row and every message: "\n", or "\r\n" on Windows and DOS.
const char *line_end() noexcept;

// Keeps the picture on the screen until the user types something that is
// not white space, or standard input ends. The rest of the line stays
// unread. Returns false when standard input could not be read.
bool wait_for_user();

// Writes a message's bytes, its line ends made already, to standard error
// in a form the terminal there shows readably.
void write_error(const char *bytes, std::size_t count);

} // namespace platform

#endif
