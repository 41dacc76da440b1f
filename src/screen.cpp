#include "screen.h"

#include <sys/stat.h>

#include "attribute.h"

int ansi_mode = 0;

namespace {

constexpr int row_cells = 80;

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
			// Both reads always happen, in this order; EOF is -1
			// and a byte is never negative, so one test catches
			// the end after either of them.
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

			// Visible means 21-7E once the top bit is gone: one
			// unsigned comparison sorts out controls, space and
			// DEL together.
			const int visible = character & 0x7F;
			if (static_cast<unsigned>(visible - '!') <= '~' - '!') {
				put_pending_blanks(&written, column, out);
				putc_unlocked(visible, out);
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
