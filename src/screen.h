// Rendering a saved text-mode screen image as lines of text.
//
// A screen image is the text display's memory: cells of two bytes, a
// character and its attribute, 80 cells to a row, rows from the top, with no
// header. Every complete row becomes one line; an incomplete last row is
// rendered as far as it goes, without a line end, and an odd last byte is
// ignored. A line ends with the output's line end.
#ifndef QUILM_SCREEN_H
#define QUILM_SCREEN_H

#include <cstddef>

#include "attribute.h"
#include "output.h"

// The attribute in force on the console when a run begins: light grey on
// black.
inline constexpr int normal_attribute = 0x07;

// Renders one screen image onto out as its bytes arrive, in pieces of any
// size. The top bit of every character is dropped, characters that fall on
// 00-20 or 7F are blanks, and blanks at the end of a row are left out.
// With attributes (ANSI mode), an attribute that differs from *attribute,
// the one in force on the console, is written with put_attribute and
// becomes the one in force. A row is written as soon as its last cell has
// arrived; only the cells of a row under way wait, at most 159 bytes.
class ScreenRenderer {
public:
	static constexpr std::size_t row_cells = 80;
	static constexpr std::size_t row_bytes = 2 * row_cells;
	// The longest line a row can make: each of its cells after a change of
	// attribute, and the two bytes stored for the line end.
	static constexpr std::size_t longest_line =
		row_cells * (1 + longest_attribute_sequence) + 2;

	ScreenRenderer(Output &out, int *attribute, bool with_attributes);

	void feed(const unsigned char *bytes, std::size_t count);

	// The end of the image: the cells of an incomplete last row, without
	// a line end.
	void finish();

private:
	// Puts count cells onto out: each complete row as a line, then the
	// cells left over, without a line end. Chosen for the mode once.
	using CellRenderer = void (*)(const unsigned char *cells,
				      std::size_t count, int *attribute,
				      Output &out);

	Output &out_;
	int *attribute_;
	CellRenderer render_;
	unsigned char row_[row_bytes] = {};
	std::size_t row_filled_ = 0;
};

#endif
