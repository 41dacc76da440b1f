#include "screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "attribute.h"

namespace {

constexpr std::size_t row_cells = ScreenRenderer::row_cells;
constexpr std::size_t row_bytes = ScreenRenderer::row_bytes;

// A row is rendered straight into the output.
static_assert(ScreenRenderer::longest_line <= Output::room);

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

// The blanks at the end of what was written between floor and end are left
// out, a word at a time while whole words of them are left, then a byte at
// a time: the row's loop need not note where the text ends.
char *cut_trailing_blanks(const char *floor, char *end)
{
	using Word = std::size_t;
	constexpr Word blanks = ~Word{0} / 0xFF * ' ';
	for (auto words = static_cast<std::size_t>(end - floor) / sizeof(Word);
	     words > 0; --words) {
		Word word;
		std::memcpy(&word, end - sizeof word, sizeof word);
		if (word != blanks)
			break;
		end -= sizeof word;
	}
	while (end != floor && end[-1] == ' ')
		--end;
	return end;
}

// How many cells a row's loop writes between tests of its end: plain
// cells eight at a time, which a row's 80 divide; with attributes one, as
// the change of attribute makes a cell's code too large to repeat within
// QUILM.COM's 8 KiB.
constexpr std::size_t plain_unrolled = 8;
static_assert(row_cells % plain_unrolled == 0);
template <bool with_attributes>
constexpr std::size_t unrolled = with_attributes ? 1 : plain_unrolled;

// Writes a row's cells at next and returns where its line ends: after the
// last visible character or the last attribute sequence, whichever is
// later. Every cell is written, blank or not, so that the loop has no
// branch on the text; cutting the line at its end drops the trailing
// blanks, and the blanks before a change, already written, stay in the old
// attribute. The attribute in force is held in a local, since the stores
// of text bytes could otherwise alias it.
template <bool with_attributes>
char *put_row(const unsigned char *cell, int *attribute, char *next)
{
	int in_force = *attribute;
	char *floor = next;
	for (std::size_t cells = 0; cells != row_cells;
	     cells += unrolled<with_attributes>) {
#pragma GCC unroll plain_unrolled
		for (std::size_t i = 0; i != unrolled<with_attributes>;
		     ++i, cell += 2) {
			if (with_attributes && cell[1] != in_force) {
				in_force = cell[1];
				next = put_attribute(in_force, next);
				floor = next;
			}
			*next++ = shown[cell[0]];
		}
	}
	*attribute = in_force;
	return cut_trailing_blanks(floor, next);
}

// The line end is stored as two bytes whatever its length, a store of fixed
// size, and the output takes as many as it has. Plain rows leave registers
// to spare, which hold it from the start; with attributes the row takes them
// all, and the line end is read from the output at each row instead, which
// costs less than keeping it on the stack.
//
// The cells of an incomplete row are made a whole row by blanks in the
// attribute of its last cell, which add nothing to its line.
template <bool with_attributes>
void render_cells(const unsigned char *cells, std::size_t count, int *attribute,
		  Output &out)
{
	char ending[2];
	std::memcpy(ending, out.line_end(), sizeof ending);
	const std::size_t ending_length = out.line_end_length();
	for (std::size_t rows = count / row_cells; rows > 0;
	     --rows, cells += row_bytes) {
		char *const line_end =
			put_row<with_attributes>(cells, attribute, out.space());
		if constexpr (with_attributes) {
			std::memcpy(line_end, out.line_end(), sizeof ending);
			out.commit(line_end + out.line_end_length());
		} else {
			std::memcpy(line_end, ending, sizeof ending);
			out.commit(line_end + ending_length);
		}
	}
	const std::size_t given = 2 * (count % row_cells);
	if (given > 0) {
		unsigned char row[row_bytes];
		std::memcpy(row, cells, given);
		for (std::size_t blank = given; blank != row_bytes;
		     blank += 2) {
			row[blank] = ' ';
			row[blank + 1] = cells[given - 1];
		}
		out.commit(
			put_row<with_attributes>(row, attribute, out.space()));
	}
}

} // namespace

ScreenRenderer::ScreenRenderer(Output &out, int *attribute,
			       bool with_attributes)
    : out_(out), attribute_(attribute),
      render_(with_attributes ? render_cells<true> : render_cells<false>)
{
}

void ScreenRenderer::feed(const unsigned char *bytes, std::size_t count)
{
	if (row_filled_ > 0) {
		const std::size_t taken =
			std::min(count, row_bytes - row_filled_);
		std::memcpy(row_ + row_filled_, bytes, taken);
		row_filled_ += taken;
		bytes += taken;
		count -= taken;
		if (row_filled_ < row_bytes)
			return;
		render_(row_, row_cells, attribute_, out_);
		row_filled_ = 0;
	}
	render_(bytes, count / row_bytes * row_cells, attribute_, out_);
	row_filled_ = count % row_bytes;
	std::memcpy(row_, bytes + count - row_filled_, row_filled_);
}

void ScreenRenderer::finish()
{
	render_(row_, row_filled_ / 2, attribute_, out_);
	row_filled_ = 0;
}
