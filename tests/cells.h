// Building screen images in tests, and the escape sequences named so that
// an expected output reads like the screen.
#ifndef QUILM_TESTS_CELLS_H
#define QUILM_TESTS_CELLS_H

#include <string>
#include <string_view>

// Files and pipes: a stray "m", line wrap off, two blanks taken back, clear.
#define START "m\x1b[=7l  \b\b\x1b[2J"
// Terminals: the erase alone, of which their history keeps nothing.
#define TERMINAL_START "\x1b[2J"
#define HOME "\x1b[H" // cursor to the top left
#define RESET "\x1b[0m"
#define BOLD "\x1b[1m"
#define REVERSE "\x1b[7m"
#define BLINK "\x1b[5m"

constexpr int row_cells = 80;

// The cells that show text in one attribute, a character byte and an
// attribute byte each.
inline std::string cells(std::string_view text, int attribute)
{
	std::string image;
	for (const char character : text) {
		image += character;
		image += static_cast<char>(attribute);
	}
	return image;
}

// A whole row of 80 cells: text, then blanks in the same attribute.
inline std::string row(std::string_view text, int attribute = 0x07)
{
	std::string padded(text);
	padded.resize(row_cells, ' ');
	return cells(padded, attribute);
}

// Text as a DOS or Windows text stream writes it: every LF as CR LF.
inline std::string with_crlf(std::string_view text)
{
	std::string written;
	for (const char byte : text) {
		if (byte == '\n')
			written += '\r';
		written += byte;
	}
	return written;
}

inline std::string repeated(std::string_view text, int times)
{
	std::string all;
	for (int i = 0; i < times; ++i)
		all += text;
	return all;
}

// A row whose cells are bold and reverse video in turn, and its line with
// -a: 721 bytes, the longest a row can make.
inline const std::string dense_row =
	repeated(cells("x", 0x0F) + cells("y", 0x70), row_cells / 2);
inline const std::string dense_line =
	repeated(RESET BOLD "x" RESET REVERSE "y", row_cells / 2) + "\n";

#endif
