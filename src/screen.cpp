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

// Writes count cells at next and returns where their line ends: after the
// last visible character or the last attribute sequence, whichever is
// later. Every cell is written, blank or not, so that the loop has no
// branch on the text; cutting the line at its end drops the trailing
// blanks, and the blanks before a change, already written, stay in the old
// attribute. The attribute in force is held in a local, since the stores
// of text bytes could otherwise alias it.
template <bool with_attributes>
char *put_cells(const unsigned char *cell, std::size_t count, int *attribute,
		char *next)
{
	int in_force = *attribute;
	char *line_end = next;
	for (const unsigned char *const end = cell + 2 * count; cell != end;
	     cell += 2) {
		if (with_attributes && cell[1] != in_force) {
			in_force = cell[1];
			next = put_attribute(in_force, next);
			line_end = next;
		}
		const char glyph = shown[cell[0]];
		*next++ = glyph;
		if (glyph != ' ')
			line_end = next;
	}
	*attribute = in_force;
	return line_end;
}

// The line end is stored as two bytes whatever its length, a store of fixed
// size, and the output takes as many as it has. Plain rows leave registers
// to spare, which hold it from the start; with attributes the row takes them
// all, and the line end is read from the output at each row instead, which
// costs less than keeping it on the stack. The plain row stores its two
// bytes one by one, since a C library of the program's own (DOS) leaves
// memcpy a call.
template <bool with_attributes>
void render_cells(const unsigned char *cells, std::size_t count, int *attribute,
		  Output &out)
{
	char ending[2];
	std::memcpy(ending, out.line_end(), sizeof ending);
	const std::size_t ending_length = out.line_end_length();
	for (std::size_t rows = count / row_cells; rows > 0;
	     --rows, cells += row_bytes) {
		char *const line_end = put_cells<with_attributes>(
			cells, row_cells, attribute, out.space());
		if constexpr (with_attributes) {
			std::memcpy(line_end, out.line_end(), sizeof ending);
			out.commit(line_end + out.line_end_length());
		} else {
			line_end[0] = ending[0];
			line_end[1] = ending[1];
			out.commit(line_end + ending_length);
		}
	}
	if (count % row_cells > 0)
		out.commit(put_cells<with_attributes>(cells, count % row_cells,
						      attribute, out.space()));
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
