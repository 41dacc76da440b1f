// DOS's text streams and command line, apart from DOS itself: the part of
// the C library in this folder that the host's tests can run.
#ifndef QUILM_DOS_TEXT_H
#define QUILM_DOS_TEXT_H

#include <cstddef>
#include <cstdint>

namespace dos {

// Splits the command line DOS leaves in the program segment prefix (at
// most length bytes, up to a CR, with room for one byte more) into words
// at blanks and tabs, in place: each word is ended by a NUL. Stores at most
// room words and returns how many it stored. COMMAND.COM has taken out the
// redirections already; the words keep their case.
int split_command_line(char *line, std::size_t length, char **words, int room);

// The length of the drive and directory at the front of a pattern, up to
// its last \, / or :, which find first leaves out of the names it finds.
std::size_t folder_length(const char *pattern);

// The rows of the console as the bytes written to it fill them. A console
// whose driver keeps line wrap on, as DOSBox's do whatever ESC[=7l asks,
// has moved its cursor to the next line once a row filled every column,
// and the row's line end would then leave an empty line: that line end,
// CR LF or LF, is left out. The bytes are followed as ANSI.SYS moves the
// cursor: a printable byte takes a column, an escape sequence (ESC [, its
// parameters and a final byte) takes none, though the erase ESC[2J puts
// the cursor at the top left, BS takes a column back, and CR and LF start
// a line. quilm writes no other control byte to standard output.
class ConsoleRows {
public:
	// What the BIOS tells of the console: its columns, and the column the
	// cursor is in now (0 for the first). columns is asked once, at the
	// first bytes; cursor_column only after a row of that many columns or
	// more, once the bytes before its line end are on the console.
	struct Bios {
		int (*columns)();
		int (*cursor_column)();
	};

	constexpr explicit ConsoleRows(Bios bios) : bios_(bios) {}

	// How many of the bytes, from the first, the console gets next as
	// they are; *left_out is how many right after those it does not get.
	// Call again with the rest once the bytes given are on the console.
	std::size_t next(const char *bytes, std::size_t count,
			 std::size_t *left_out);

private:
	// Where in an escape sequence the bytes are: ESC, then [, then its
	// parameters, which for the erase are 2.
	enum class Escape : std::uint8_t {
		none,
		after_esc,
		started,
		erase_parameter,
		other_parameters,
	};
	// Moves the column for one byte that is no line end to decide on.
	void follow(char byte);

	Bios bios_;
	std::uint16_t width_ = 0; // not asked yet
	std::uint16_t column_ = 0;
	Escape escape_ = Escape::none;
};

// Standard input as a DOS text stream: a CR followed by LF reads as LF,
// and the byte 1A (Ctrl-Z) ends the input.
class TextInput {
public:
	// Reads one byte of the input that context stands for into *byte:
	// 1 when it did, 0 at the end of the input, -1 on an error.
	using ReadByte = int (*)(void *context, unsigned char *byte);

	constexpr TextInput(ReadByte read, void *context)
	    : read_(read), context_(context)
	{
	}

	// The next byte, or -1 at the end or after an error.
	int get();
	bool failed() const { return failed_; }

private:
	// The next byte as it came, or -1.
	int next_byte();

	ReadByte read_;
	void *context_;
	int after_cr_ = -1; // read to see whether a CR ends a line
	bool ended_ = false;
	bool failed_ = false;
};

// The read of the wait, as scanf("%1s") makes it: skips white space
// (09-0D and 20) and takes the first byte of the word after it, leaving the
// rest of the input unread. Returns that byte, or -1 when the input ended
// before a word.
int first_byte_of_word(TextInput &input);

} // namespace dos

#endif
