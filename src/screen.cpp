#include "screen.h"

#include <sys/stat.h>

#include <array>

#include "attribute.h"

int ansi_mode = 0;

namespace {

constexpr int row_cells = 80;

// What each character byte shows as: the character once its top bit is
// dropped, or a space for the blanks (the controls, space and DEL).
constexpr std::array<char, 256> make_shown()
{
	std::array<char, 256> table{};
	for (std::size_t byte = 0; byte != table.size(); ++byte) {
		const auto character = static_cast<char>(byte & 0x7F);
		table[byte] =
			character > ' ' && character != 0x7F ? character : ' ';
	}
	return table;
}

constexpr std::array<char, 256> shown = make_shown();

// Writes the blanks owed for the cells from *written up to column, so that
// what follows lands in its own column.
inline void put_pending_blanks(int *written, int column, std::FILE *out)
{
	for (; *written < column; ++*written)
		putc_unlocked(' ', out);
}

#ifdef __GLIBC__
// With glibc, a row whose 160 bytes are all in the input buffer is
// rendered as plain text straight from there into the output buffer, when
// that has room for the longest line; returns false, touching nothing,
// when either falls short. It is the work of the general loop below, byte
// by byte, with the two positions held in registers instead of reloaded
// for every byte. Every cell is written and the line cut after its last
// visible character, so that the loop has no branch on the text.
inline bool put_buffered_row(std::FILE *in, std::FILE *out)
{
	constexpr int row_bytes = 2 * row_cells;
	constexpr int longest_line = row_cells + 1;
	if (in->_IO_read_end - in->_IO_read_ptr < row_bytes ||
	    out->_IO_write_end - out->_IO_write_ptr < longest_line)
		return false;
	const char *cell = in->_IO_read_ptr;
	const char *const row_end = cell + row_bytes;
	char *next = out->_IO_write_ptr;
	char *line_end = next;
	for (; cell != row_end; cell += 2) {
		const char character = shown[static_cast<unsigned char>(*cell)];
		*next++ = character;
		if (character != ' ')
			line_end = next;
	}
	*line_end++ = '\n';
	in->_IO_read_ptr += row_bytes;
	out->_IO_write_ptr = line_end;
	return true;
}
#endif

// The cell loop, with the mode fixed at compile time so that plain text pays
// nothing for the attribute test. Streams are single-threaded here, so the
// unlocked calls expand to inline buffer accesses.
template <bool with_attributes>
bool render(std::FILE *in, std::FILE *out, int *attribute)
{
	for (;;) {
#ifdef __GLIBC__
		if (!with_attributes && put_buffered_row(in, out))
			continue;
#endif
		int written = 0;
		for (int column = 0; column < row_cells; ++column) {
			// Both reads always happen, in this order. EOF is
			// negative and a byte never is, so one test catches
			// the end after either.
			const int character = getc_unlocked(in);
			const int cell_attribute = getc_unlocked(in);
			if ((character | cell_attribute) < 0)
				return ferror_unlocked(in) == 0;

			// The blanks before an attribute change are written
			// in the old attribute, whatever follows them.
			if (with_attributes && cell_attribute != *attribute) {
				put_pending_blanks(&written, column, out);
				*attribute = cell_attribute;
				put_attribute(cell_attribute, out);
			}

			const char glyph =
				shown[static_cast<unsigned char>(character)];
			if (glyph != ' ') {
				put_pending_blanks(&written, column, out);
				putc_unlocked(glyph, out);
				written = column + 1;
			}
		}
		putc_unlocked('\n', out);
	}
}

// The attribute in force on the console, from the first file to the last.
int console_attribute = normal_attribute;

} // namespace

bool render_screen(std::FILE *in, std::FILE *out, int *attribute)
{
	return ansi_mode ? render<true>(in, out, attribute)
			 : render<false>(in, out, attribute);
}

bool show_screen_file(const char *path)
{
	std::FILE *in = std::fopen(path, "rb");
	if (in == nullptr) {
		report("Can't open", path);
		return false;
	}
	// A directory opens on Linux and fails only when read; it is no
	// screen image, so it fails here, before anything is written for it.
	struct stat status = {};
	if (fstat(fileno(in), &status) == 0 && S_ISDIR(status.st_mode)) {
		std::fclose(in);
		report("Can't open", path);
		return false;
	}
	// Screen images are read in large blocks: on a big image that saves a
	// tenth of the run in read calls. One buffer serves every file, since
	// only one is open at a time.
	static char block[64 * 1024];
	std::setvbuf(in, block, _IOFBF, sizeof block);
	const bool complete = render_screen(in, stdout, &console_attribute);
	std::fclose(in);
	if (!complete)
		report("Can't read", path);
	return complete;
}

void report(const char *what, const char *subject)
{
	std::fprintf(stderr, "%s %s\n", what, subject);
}
