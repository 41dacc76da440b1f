// DOS's text streams and command line, apart from DOS itself: the part of
// the C library in this folder that the host's tests can run.
#ifndef QUILM_DOS_TEXT_H
#define QUILM_DOS_TEXT_H

#include <cstdarg>
#include <cstddef>
#include <string_view>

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

// Copies bytes to out as a text stream writes them, each LF as CR LF, as
// far as both count and room allow without parting a CR LF. Returns how
// many of the bytes it took; *length is what it wrote.
std::size_t translate_line_ends(const char *bytes, std::size_t count, char *out,
				std::size_t room, std::size_t *length);

// Of the bytes taken, how many went out whole when only written bytes of
// their translation did: a LF is whole with its CR.
std::size_t whole_bytes(std::string_view taken, std::size_t written);

// Standard input as a DOS text stream: a CR followed by LF reads as LF,
// and the byte 1A (Ctrl-Z) ends the input.
class TextInput {
public:
	// Reads one byte into *byte: 1 when it did, 0 at the end of the
	// input, -1 on an error.
	using ReadByte = int (*)(unsigned char *byte);

	constexpr explicit TextInput(ReadByte read) : read_(read) {}

	// The next byte, or -1 at the end or after an error.
	int get();
	// Puts a byte that get() gave back in front of the input.
	void unget(int byte) { ahead_ = byte; }
	bool failed() const { return failed_; }

private:
	// The next byte as it came, or -1.
	int next_byte();

	ReadByte read_;
	int ahead_ = -1;    // given back by unget()
	int after_cr_ = -1; // read to see whether a CR ends a line
	bool ended_ = false;
	bool failed_ = false;
};

// The formatted read of the wait, on input: white space in the format
// skips white space; "%Ns" (N optional) skips white space and stores a
// word of at most N bytes and a NUL at the next char * of words; any other
// byte must come next. Another conversion ends the reading. Returns how
// many words it stored, or -1 when the input ended before the first.
int scan(TextInput &input, const char *format, std::va_list words);

} // namespace dos

#endif
