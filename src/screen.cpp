#include "screen.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "attribute.h"

int ansi_mode = 0;

namespace {

constexpr int row_cells = 80;

// What each character byte shows as once its top bit is dropped, or 0 for
// a blank: the controls, space and DEL.
constexpr std::array<unsigned char, 256> make_glyphs()
{
	std::array<unsigned char, 256> table{};
	for (std::size_t byte = 0; byte != table.size(); ++byte) {
		const auto character = static_cast<unsigned char>(byte & 0x7F);
		if (character > ' ' && character != 0x7F)
			table[byte] = character;
	}
	return table;
}

constexpr std::array<unsigned char, 256> glyphs = make_glyphs();

// Writes the blanks owed for the cells from *written up to column, so that
// what follows lands in its own column.
inline void put_pending_blanks(int *written, int column, std::FILE *out)
{
	for (; *written < column; ++*written)
		putc_unlocked(' ', out);
}

// Renders the cell in column. Streams are single-threaded here, so the
// unlocked calls expand to inline buffer accesses.
template <bool with_attributes>
inline void put_cell(int character, int cell_attribute, int column,
		     int *written, std::FILE *out, int *attribute)
{
	// The blanks before an attribute change are written in the old
	// attribute, whatever follows them.
	if (with_attributes && cell_attribute != *attribute) {
		put_pending_blanks(written, column, out);
		*attribute = cell_attribute;
		put_attribute(cell_attribute, out);
	}
	const int glyph = glyphs[static_cast<unsigned char>(character)];
	if (glyph != 0) {
		put_pending_blanks(written, column, out);
		putc_unlocked(glyph, out);
		*written = column + 1;
	}
}

// The cell loop, with the mode fixed at compile time so that plain text pays
// nothing for the attribute test.
template <bool with_attributes>
bool render(std::FILE *in, std::FILE *out, int *attribute)
{
	for (;;) {
		int written = 0;
		int column = 0;
		while (column < row_cells) {
#ifdef __GLIBC__
			// With glibc the cells already in the stream's buffer
			// are taken from it where they lie, byte by byte as
			// getc_unlocked would, but with the position in a
			// register until the row or the buffer ends.
			char *next = in->_IO_read_ptr;
			const long cells_buffered =
				(in->_IO_read_end - next) / 2;
			const int stop =
				column +
				static_cast<int>(std::min<long>(
					cells_buffered, row_cells - column));
			for (; column < stop; ++column, next += 2)
				put_cell<with_attributes>(
					static_cast<unsigned char>(next[0]),
					static_cast<unsigned char>(next[1]),
					column, &written, out, attribute);
			in->_IO_read_ptr = next;
			if (column == row_cells)
				break;
#endif
			// Both reads always happen, in this order. EOF is
			// negative and a byte never is, so one test catches
			// the end after either.
			const int character = getc_unlocked(in);
			const int cell_attribute = getc_unlocked(in);
			if ((character | cell_attribute) < 0)
				return ferror_unlocked(in) == 0;
			put_cell<with_attributes>(character, cell_attribute,
						  column, &written, out,
						  attribute);
			++column;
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
