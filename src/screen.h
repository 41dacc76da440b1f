// Rendering a saved text-mode screen image as lines of text.
//
// A screen image is the text display's memory: cells of two bytes, a
// character and its attribute, 80 cells to a row, rows from the top, with no
// header. Every complete row becomes one line; an incomplete last row is
// rendered as far as it goes, without a line end, and an odd last byte is
// ignored.
#ifndef QUILM_SCREEN_H
#define QUILM_SCREEN_H

#include <cstdio>

// Non-zero when escape sequences for the cell attributes are to be written.
// Set once by the command line, before the first file.
extern int ansi_mode;

// The attribute in force on the console when a run begins: light grey on
// black.
inline constexpr int normal_attribute = 0x07;

// Copies the screen image read from in onto out, one byte at a time. The top
// bit of every character is dropped, characters that fall on 00-20 or 7F are
// blanks, and blanks at the end of a row are left out. In ANSI mode an
// attribute that differs from *attribute, the one in force on the console,
// is written with put_attribute and becomes the one in force. Returns false
// when reading in failed before its end.
bool render_screen(std::FILE *in, std::FILE *out, int *attribute);

// Renders the screen image file at path onto standard output. The attribute
// in force carries over from one call to the next, as it does on the
// console. Returns false, after saying so on standard error, when the file
// cannot be opened or read to its end.
bool show_screen_file(const char *path);

// Writes one line to standard error: what failed and what it failed on.
// Every failure the program reports goes through here.
void report(const char *what, const char *subject);

#endif
