#include "screen.h"

#include <sys/stat.h>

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

// Reads the next cell, its character and then its attribute. With glibc,
// when the stream's buffer holds both bytes they are taken from it at
// once, just as getc_unlocked takes one; that spares a buffer check and an
// end-of-file test per cell. Returns false at the end of the input or on a
// read error.
inline bool read_cell(std::FILE *in, int *character, int *attribute)
{
#ifdef __GLIBC__
	const char *next = in->_IO_read_ptr;
	if (__builtin_expect(in->_IO_read_end - next >= 2, 1)) {
		*character = static_cast<unsigned char>(next[0]);
		*attribute = static_cast<unsigned char>(next[1]);
		in->_IO_read_ptr += 2;
		return true;
	}
#endif
	// Both reads always happen, in this order. EOF is negative and a
	// byte never is, so one test catches the end after either.
	*character = getc_unlocked(in);
	*attribute = getc_unlocked(in);
	return (*character | *attribute) >= 0;
}

// Writes the blanks owed for the cells from *written up to column, so that
// what follows lands in its own column.
inline void put_pending_blanks(int *written, int column, std::FILE *out)
{
	for (; *written < column; ++*written)
		putc_unlocked(' ', out);
}

// The cell loop, with the mode fixed at compile time so that plain text pays
// nothing for the attribute test. Streams are single-threaded here, so the
// unlocked calls expand to inline buffer accesses.
template <bool with_attributes>
bool render(std::FILE *in, std::FILE *out, int *attribute)
{
	for (;;) {
		int written = 0;
		for (int column = 0; column < row_cells; ++column) {
			int character = 0;
			int cell_attribute = 0;
			if (!read_cell(in, &character, &cell_attribute))
				return ferror_unlocked(in) == 0;

			// The blanks before an attribute change are written
			// in the old attribute, whatever follows them.
			if (with_attributes && cell_attribute != *attribute) {
				put_pending_blanks(&written, column, out);
				*attribute = cell_attribute;
				put_attribute(cell_attribute, out);
			}

			const int glyph =
				glyphs[static_cast<unsigned char>(character)];
			if (glyph != 0) {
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
