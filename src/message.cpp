#include "message.h"

#include <cstdlib>
#include <cstring>

#include "output.h"
#include "platform.h"

namespace {

// The well-formed UTF-8 sequences that are more than one byte, by their
// first byte: how long they are and the range of their second byte. Every
// further byte is 80-BF.
struct Sequence {
	unsigned char first_low, first_high;
	unsigned char length;
	unsigned char second_low, second_high;
};

constexpr Sequence sequences[] = {
	{0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
	{0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
	{0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
	{0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

// The length of the well-formed character of two bytes or more at text,
// or 0 when none begins there. The NUL at the end is no further byte.
std::size_t character_length(const unsigned char *text)
{
	for (const Sequence &sequence : sequences) {
		if (text[0] < sequence.first_low ||
		    text[0] > sequence.first_high)
			continue;
		if (text[1] < sequence.second_low ||
		    text[1] > sequence.second_high)
			return 0;
		for (std::size_t i = 2; i < sequence.length; ++i)
			if (text[i] < 0x80 || text[i] > 0xBF)
				return 0;
		return sequence.length;
	}
	return 0;
}

bool is_c1_control(const unsigned char *character)
{
	return character[0] == 0xC2 && character[1] < 0xA0;
}

} // namespace

char *put_shown_name(const char *name, char *shown)
{
	const auto *text = reinterpret_cast<const unsigned char *>(name);
	while (*text != 0) {
		if (*text < 0x80) {
			*shown++ = *text < 0x20 || *text == 0x7F
					   ? '?'
					   : static_cast<char>(*text);
			++text;
			continue;
		}
		const std::size_t length = character_length(text);
		if (length == 0 || is_c1_control(text)) {
			*shown++ = '?';
			text += length == 0 ? 1 : length;
			continue;
		}
		std::memcpy(shown, text, length);
		shown += length;
		text += length;
	}
	return shown;
}

char *put_shown_code_page_name(const char *name, char *shown)
{
	for (const auto *text = reinterpret_cast<const unsigned char *>(name);
	     *text != 0; ++text)
		*shown++ = *text < 0x20 || *text == 0x7F
				   ? '?'
				   : static_cast<char>(*text);
	return shown;
}

namespace {

// Copies the NUL-terminated text to next; returns the end of the copy.
char *put_text(const char *text, char *next)
{
	while (*text != '\0')
		*next++ = *text++;
	return next;
}

// Copies the name to next as it came, but with each LF as the line end.
char *put_name_as_text(const char *name, char *next)
{
	for (; *name != '\0'; ++name) {
		if (*name == '\n')
			next = put_text(platform::line_end(), next);
		else
			*next++ = *name;
	}
	return next;
}

} // namespace

void report(Output &out, const char *what, const char *subject)
{
	// A message lands between the text written before it and the text
	// after it, also where standard error shares a file or a pipe with
	// standard output. Should this write fail, the run ends after the
	// message, as at any failed write.
	out.flush();
	// A file or a pipe gets the name exactly as it came. A terminal shows
	// it on a line of its own, which may be the picture's screen.
	const bool terminal = platform::is_terminal(2);
	const char *const line_end = platform::line_end();
	const std::size_t ending = std::strlen(line_end);
	const std::size_t what_length = std::strlen(what);
	// Each byte of the name takes at most a line end's room.
	const std::size_t size =
		what_length + ending +
		(subject == nullptr ? 0 : 1 + std::strlen(subject) * ending);
	char *const line = static_cast<char *>(std::malloc(size));
	if (line == nullptr) {
		// Without the room, the name is left out.
		platform::write_error(what, what_length);
		if (subject != nullptr)
			platform::write_error(" ?", 2);
		platform::write_error(line_end, ending);
	} else {
		char *next = put_text(what, line);
		if (subject != nullptr) {
			*next++ = ' ';
			next = !terminal ? put_name_as_text(subject, next)
			       : platform::names_are_utf8
				       ? put_shown_name(subject, next)
				       : put_shown_code_page_name(subject,
								  next);
		}
		next = put_text(line_end, next);
		platform::write_error(line,
				      static_cast<std::size_t>(next - line));
		std::free(line);
	}
	if (terminal)
		out.lines_shown(1);
}
