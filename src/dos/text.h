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
//
// After the erase, which starts a picture, the rendition the driver gives
// the text is followed too, from normal text (07), through the reset that
// quilm writes before each other: ESC[0m gives 07, then ESC[1m bold 0F,
// ESC[5m blink 87 and ESC[7m reverse video 70. On a screen of 80 columns,
// as wide as a picture's row, the character that fills a row goes on the
// screen through the BIOS, which leaves the cursor in the last column:
// on the bottom row the driver's wrap would scroll, and the picture's last
// row has no line end after it. The line end that follows moves the
// cursor on as on any row; where the cursor is on the bottom row and a
// rendition is in force, its LF scrolls through the BIOS, which brings the
// new line in normal text where a driver may fill it in the rendition
// (DOSBox-X does).
class ConsoleRows {
public:
	// What the BIOS tells of the console and does on it: its columns,
	// and the column the cursor is in now (0 for the first); put shows a
	// character at the cursor in an attribute, the cursor staying, or for
	// a LF scrolls the screen up a line, the new one blank in normal
	// text, where the cursor is on the bottom row, and says whether it
	// did. columns is asked once, at the first bytes; the others only once
	// the bytes before are on the console: cursor_column after a row of
	// that many columns or more.
	struct Bios {
		int (*columns)();
		int (*cursor_column)();
		bool (*put)(char byte, std::uint8_t attribute);
	};

	constexpr explicit ConsoleRows(const Bios &bios) : bios_(bios) {}

	// How many of the bytes, from the first, the console gets next as
	// they are; *left_out is how many right after those it does not get
	// from the driver: a line end the wrap has made, or a byte the BIOS
	// has put on the screen. Call again with the rest once the bytes
	// given are on the console.
	std::size_t next(const char *bytes, std::size_t count,
			 std::size_t *left_out);

private:
	// Where in an escape sequence the bytes are: ESC, then [ and its
	// parameters, the last of which is held.
	enum class Escape : std::uint8_t {
		none,
		after_esc,
		started,
	};
	// Moves the column for one byte that is no line end to decide on.
	void follow(char byte);
	// Whether byte, where the bytes are now, goes to the BIOS's put.
	bool kept(char byte) const;

	Bios bios_;
	std::uint16_t width_ = 0; // not asked yet
	std::uint16_t column_ = 0;
	Escape escape_ = Escape::none;
	char parameter_ = 0;
	// The last parameter of the last ESC[m since the erase, 0 before it.
	char rendition_ = 0;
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
