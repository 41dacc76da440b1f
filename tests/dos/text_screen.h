// The text screen that the DOS tests read back from DOSBox, as at
// B800:0000: 25 rows of 80 cells, a character and its attribute each.
#ifndef QUILM_TESTS_TEXT_SCREEN_H
#define QUILM_TESTS_TEXT_SCREEN_H

#include <cctype>
#include <cstddef>
#include <string>

#include "cells.h"

constexpr int screen_rows = 25;
constexpr std::size_t screen_size = screen_rows * row_cells * 2;

// Byte which (0 the character, 1 the attribute) of every cell in one row.
inline std::string row_bytes(const std::string &screen, int row, int which)
{
	std::string bytes;
	for (int column = 0; column < row_cells; ++column)
		bytes += screen.at((row * row_cells + column) * 2u + which);
	return bytes;
}

// The characters of one row, as they are.
inline std::string row_characters(const std::string &screen, int row)
{
	return row_bytes(screen, row, 0);
}

// The attributes of one row's cells, a byte each.
inline std::string row_attributes(const std::string &screen, int row)
{
	return row_bytes(screen, row, 1);
}

// One row as a test shows it: the characters, a dot for each that does
// not print, then each cell's attribute in hex.
inline std::string screen_row(const std::string &screen, int row)
{
	std::string text;
	for (const char character : row_characters(screen, row))
		text += std::isprint(static_cast<unsigned char>(character))
				? character
				: '.';
	std::string attributes;
	static const char hex[] = "0123456789ABCDEF";
	for (const char attribute : row_attributes(screen, row)) {
		attributes += hex[static_cast<unsigned char>(attribute) >> 4];
		attributes += hex[attribute & 0xF];
	}
	return text + "\n" + attributes;
}

// The characters of every row, a line each.
inline std::string screen_text(const std::string &screen)
{
	std::string text;
	for (int row = 0; row < screen_rows; ++row)
		text += row_characters(screen, row) + "\n";
	return text;
}

#endif
