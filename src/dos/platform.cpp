// The platform on DOS: QUILM.COM, a .COM program in one segment of 64 KiB
// (see dos/). The command line leaves wildcards to the program, names are
// bytes in the DOS code page, standard output and standard error are text
// streams, which write LF as CR LF, and the console takes escape
// sequences through its ANSI driver.
#include "platform.h"

#include <cstdlib>
#include <cstring>

#include "dos.h"
#include "output.h"
#include "text.h"

namespace platform {
namespace {

bool has_wildcards(const char *name)
{
	for (; *name != '\0'; ++name)
		if (*name == '*' || *name == '?')
			return true;
	return false;
}

dos::FoundFile found;

// A block of output to a file, translated, and what is taken of it. A block
// of the output translates to twice its size at most.
char held[Output::file_block];
std::size_t held_length = 0;
char translated[2 * Output::file_block];

// Calls take(name) for each normal file that matches the pattern, in the
// order of the directory: find first, asked for no other kind, gives no
// directory, volume label, hidden or system file.
template <typename Take> void find_files(const char *pattern, Take take)
{
	if (!has_wildcards(pattern))
		return;
	for (bool more = dos::find_first(pattern); more;
	     more = dos::find_next())
		take(found.name);
}

[[noreturn]] void out_of_memory()
{
	write_message("Not enough", "memory");
	dos::exit(1);
}

void *allocate(std::size_t size)
{
	void *const block = std::malloc(size);
	if (block == nullptr)
		out_of_memory();
	return block;
}

// The name of a match, behind the drive and folder of its pattern.
char *path_of(const char *pattern, const char *name)
{
	const std::size_t folder = dos::folder_length(pattern);
	const std::size_t length = std::strlen(name) + 1;
	auto *const path = static_cast<char *>(allocate(folder + length));
	std::memcpy(path, pattern, folder);
	std::memcpy(path + folder, name, length);
	return path;
}

// The console's rows, followed through what reaches it: a row that fills
// every column gets no line end where the console has ended it by
// wrapping. The BIOS gives the console's width and the page it shows once,
// at the first write to it.
std::uint8_t console_page = 0;

int console_columns()
{
	const dos::VideoMode mode = dos::video_mode();
	console_page = mode.page;
	return mode.columns;
}

int console_cursor_column()
{
	return dos::cursor_column(console_page);
}

dos::ConsoleRows console_rows({console_columns, console_cursor_column});

// The console takes every byte of a part before the cursor is asked.
long write_console(dos::Handle handle, const char *bytes, std::size_t count)
{
	std::size_t done = 0;
	std::size_t part = 0;
	while (done < count) {
		if (part == 0) {
			std::size_t left_out = 0;
			part = console_rows.next(bytes + done, count - done,
						 &left_out);
			done += left_out;
			continue;
		}
		const long written =
			dos::write_text(handle, bytes + done, part);
		if (written <= 0)
			return done > 0 ? static_cast<long>(done) : -1;
		done += static_cast<std::size_t>(written);
		part -= static_cast<std::size_t>(written);
	}
	return static_cast<long>(count);
}

} // namespace

char **arguments(int argc, char *argv[], int *count)
{
	*count = argc - 1;
	return argv + 1;
}

// The program takes every argument after the option for a file name, as it
// always has on DOS.
bool asks_for_usage(const char * /*arg*/) noexcept
{
	return false;
}

// The matches are counted first, so that the list is made at its size in
// the heap, which cannot grow a block.
char **expand_wildcards(char **names, int *count)
{
	dos::set_transfer_area(&found);
	int total = 0;
	for (int i = 0; i < *count; ++i) {
		int matches = 0;
		find_files(names[i], [&](const char *) { ++matches; });
		total += matches > 0 ? matches : 1;
	}
	auto **const list = static_cast<char **>(
		allocate(sizeof(char *) * static_cast<std::size_t>(total + 1)));
	int listed = 0;
	for (int i = 0; i < *count && listed < total; ++i) {
		const int before = listed;
		find_files(names[i], [&](const char *name) {
			if (listed < total)
				list[listed++] = path_of(names[i], name);
		});
		if (listed == before)
			list[listed++] = names[i];
	}
	list[listed] = nullptr;
	*count = listed;
	return list;
}

int open_image(const char *path)
{
	const dos::Result file = dos::open_for_reading(path);
	return file.failed ? -1 : file.value;
}

long read_image(int file, unsigned char *buffer, std::size_t size)
{
	const dos::Result count = dos::read(
		static_cast<dos::Handle>(file), buffer,
		static_cast<std::uint16_t>(size < 0xFFFF ? size : 0xFFFF));
	return count.failed ? -1 : count.value;
}

void close_image(int file)
{
	dos::close(static_cast<dos::Handle>(file));
}

// The console gets every write as it comes, but for the line ends that
// its wrap has made already. A file, or a device that is no
// console, gets blocks of 512 bytes as DOS's C libraries write them, which
// translate a LF into CR LF as it goes into the block: the output's blocks
// are translated and collected here until one is full.
long write_some(int fd, const char *bytes, std::size_t count)
{
	const auto handle = static_cast<dos::Handle>(fd);
	if (is_terminal(fd))
		return write_console(handle, bytes, count);
	std::size_t length = 0;
	const std::size_t taken = dos::translate_line_ends(
		bytes, count < Output::file_block ? count : Output::file_block,
		translated, sizeof translated, &length);
	for (std::size_t copied = 0; copied < length;) {
		const std::size_t room = sizeof held - held_length;
		const std::size_t part =
			length - copied < room ? length - copied : room;
		std::memcpy(held + held_length, translated + copied, part);
		held_length += part;
		copied += part;
		if (held_length == sizeof held && !write_held_back(fd))
			return -1;
	}
	return static_cast<long>(taken);
}

bool write_held_back(int fd)
{
	if (held_length == 0)
		return true;
	const dos::Result written =
		dos::write(static_cast<dos::Handle>(fd), held,
			   static_cast<std::uint16_t>(held_length));
	const bool whole = !written.failed && written.value == held_length;
	held_length = 0;
	return whole;
}

// The console is the device that device information marks as standard
// input's or standard output's console; NUL, a printer or a serial port is
// no terminal.
bool is_terminal(int fd) noexcept
{
	const dos::Result information =
		dos::device_information(static_cast<dos::Handle>(fd));
	return !information.failed && (information.value & dos::device) != 0 &&
	       (information.value &
		(dos::console_input | dos::console_output)) != 0;
}

bool terminal_takes_start_sequence() noexcept
{
	return true;
}

bool names_are_utf8() noexcept
{
	return false;
}

void enable_escape_sequences()
{
	dos::catch_ctrl_c();
}

void write_message(const char *what, const char *subject)
{
	// Each part, a name of the command line's 127 bytes at most, is
	// written whole, and a message that fails has nowhere to be told.
	const char *const parts[] = {what, " ", subject, "\n"};
	for (const char *part : parts)
		dos::write_text(2, part, std::strlen(part));
}

} // namespace platform
