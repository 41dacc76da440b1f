// The platform on DOS: QUILM.COM, a .COM program in one segment of 64 KiB
// (see this folder). The command line leaves wildcards to the program, names
// are bytes in the DOS code page, standard output and standard error get the
// bytes as they are, the CR LFs made by quilm, and the console takes escape
// sequences through its ANSI driver.
#include "platform.h"

#include <cstdlib>
#include <cstring>

#include "dos.h"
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

QUILM_WRITTEN_BEFORE_READ dos::FoundFile found;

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

// Made here, below the core, as there is no room for more.
[[noreturn]] void out_of_memory()
{
	static constexpr char message[] = "Not enough memory\r\n";
	write_error(message, sizeof message - 1);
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

// One call of DOS's write, which takes less than 64 KiB.
long write_handle(dos::Handle handle, const char *bytes, std::size_t count)
{
	const dos::Result written = dos::write(
		handle, bytes,
		static_cast<std::uint16_t>(count < 0xFFFF ? count : 0xFFFF));
	return written.failed ? -1 : written.value;
}

// The console's rows, followed through what reaches it: a row that fills
// every column gets no line end where the console has ended it by
// wrapping, and the picture is kept from scrolling. The BIOS gives the
// console's width and the page it shows once, at the first write to it.
std::uint8_t console_page = 0;

int console_columns()
{
	const dos::VideoMode mode = dos::video_mode();
	console_page = mode.page;
	return mode.columns;
}

int console_cursor_column()
{
	return dos::cursor(console_page).column;
}

// ConsoleRows asks this only on a screen of 80 columns.
bool console_put(char byte, std::uint8_t attribute)
{
	if (byte != '\n') {
		dos::put_at_cursor(console_page, {byte, attribute});
		return true;
	}
	const std::uint8_t row = dos::cursor(console_page).row;
	if (row + 1 != dos::text_rows())
		return false;
	dos::scroll_up({79, row});
	return true;
}

dos::ConsoleRows console_rows({console_columns, console_cursor_column,
			       console_put});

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
		const long written = write_handle(handle, bytes + done, part);
		if (written <= 0)
			return done > 0 ? static_cast<long>(done) : -1;
		done += static_cast<std::size_t>(written);
		part -= static_cast<std::size_t>(written);
	}
	return static_cast<long>(count);
}

} // namespace

// quilm hands its writes to DOS itself, with no C library to translate them.
void set_binary_output() noexcept {}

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

// A file gets the output's blocks of 512 bytes, and the console its larger
// ones, each in one call, but for the line ends that the console's wrap
// has made already.
long write_some(int fd, const char *bytes, std::size_t count)
{
	const auto handle = static_cast<dos::Handle>(fd);
	return is_terminal(fd) ? write_console(handle, bytes, count)
			       : write_handle(handle, bytes, count);
}

namespace {

// The console is the device that device information marks as standard
// input's or standard output's console; NUL, a printer or a serial port is
// no terminal.
bool is_console(int fd)
{
	const dos::Result information =
		dos::device_information(static_cast<dos::Handle>(fd));
	return !information.failed && (information.value & dos::device) != 0 &&
	       (information.value &
		(dos::console_input | dos::console_output)) != 0;
}

} // namespace

// The standard handles stay where they are for the whole run, and every
// write asks about its own: each is asked of DOS once, at the first
// question.
bool is_terminal(int fd) noexcept
{
	enum : std::uint8_t { not_asked, other, console };
	static std::uint8_t known[3];
	if (fd < 0 || fd > 2)
		return is_console(fd);
	std::uint8_t &handle = known[fd];
	if (handle == not_asked)
		handle = is_console(fd) ? console : other;
	return handle == console;
}

ScreenSize screen_size() noexcept
{
	return {dos::text_rows(), dos::video_mode().columns};
}

bool terminal_takes_start_sequence() noexcept
{
	return true;
}

const char *line_end() noexcept
{
	return "\r\n";
}

void enable_escape_sequences()
{
	dos::catch_ctrl_c();
}

bool wait_for_user()
{
	return dos::wait_for_word();
}

// A write of nothing would cut a file short where it stands: count may be
// 0, and then nothing is written.
void write_error(const char *bytes, std::size_t count)
{
	while (count > 0) {
		const long written = write_some(2, bytes, count);
		if (written <= 0)
			return;
		bytes += written;
		count -= static_cast<std::size_t>(written);
	}
}

} // namespace platform
