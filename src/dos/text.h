// DOS's text streams and command line, apart from DOS itself: the part of
// the C library in this folder that the host's tests can run.
#ifndef QUILM_DOS_TEXT_H
#define QUILM_DOS_TEXT_H

#include <cstdarg>
#include <cstddef>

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
	// Puts a byte that get() gave back in front of the input.
	void unget(int byte) { ahead_ = byte; }
	bool failed() const { return failed_; }

private:
	// The next byte as it came, or -1.
	int next_byte();

	ReadByte read_;
	void *context_;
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
