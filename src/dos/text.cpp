#include "text.h"

namespace dos {
namespace {

bool is_blank(char byte)
{
	return byte == ' ' || byte == '\t';
}

// The white space that scanf skips: 09-0D and 20.
bool is_space(int byte)
{
	return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

constexpr int end_of_input = -1;

} // namespace

int split_command_line(char *line, std::size_t length, char **words, int room)
{
	std::size_t end = 0;
	while (end < length && line[end] != '\r')
		++end;
	int count = 0;
	for (std::size_t i = 0; i < end && count < room;) {
		if (is_blank(line[i])) {
			line[i++] = '\0';
			continue;
		}
		words[count++] = line + i;
		while (i < end && !is_blank(line[i]))
			++i;
		if (i < end)
			line[i++] = '\0';
	}
	// The CR, or the byte after the last, ends the last word.
	line[end] = '\0';
	return count;
}

std::size_t folder_length(const char *pattern)
{
	std::size_t length = 0;
	for (std::size_t i = 0; pattern[i] != '\0'; ++i)
		if (pattern[i] == '\\' || pattern[i] == '/' ||
		    pattern[i] == ':')
			length = i + 1;
	return length;
}

void ConsoleRows::follow(char byte)
{
	switch (escape_) {
	case Escape::after_esc:
		escape_ = byte == '[' ? Escape::started : Escape::none;
		return;
	case Escape::started:
	case Escape::erase_parameter:
	case Escape::other_parameters:
		if (byte >= 0x20 && byte < 0x40) {
			escape_ = escape_ == Escape::started && byte == '2'
					  ? Escape::erase_parameter
					  : Escape::other_parameters;
			return;
		}
		// Any other byte ends the sequence.
		if (byte == 'J' && escape_ == Escape::erase_parameter)
			column_ = 0;
		escape_ = Escape::none;
		return;
	case Escape::none:
		break;
	}
	if (byte == '\x1b')
		escape_ = Escape::after_esc;
	else if (byte == '\b' && column_ > 0)
		--column_;
	else if (byte == '\b')
		return;
	else if (byte == '\r' || byte == '\n')
		column_ = 0;
	else
		++column_;
}

std::size_t ConsoleRows::next(const char *bytes, std::size_t count,
			      std::size_t *left_out)
{
	*left_out = 0;
	if (width_ == 0)
		width_ = static_cast<std::uint16_t>(bios_.columns());
	for (std::size_t i = 0; i < count; ++i) {
		const char byte = bytes[i];
		if ((byte != '\r' && byte != '\n') || escape_ != Escape::none ||
		    column_ < width_) {
			follow(byte);
			continue;
		}
		// The cursor is asked once the row before is on the console.
		if (i > 0)
			return i;
		if (bios_.cursor_column() != 0) {
			column_ = 0;
			continue;
		}
		// After a CR left out the column stays, so that a LF after it
		// is left out too.
		if (byte == '\n')
			column_ = 0;
		*left_out = 1;
		return 0;
	}
	return count;
}

int TextInput::get()
{
	const int byte = next_byte();
	if (byte == '\r') {
		const int next = next_byte();
		if (next == '\n')
			return next;
		after_cr_ = next;
	}
	return byte;
}

int TextInput::next_byte()
{
	if (after_cr_ != end_of_input) {
		const int byte = after_cr_;
		after_cr_ = end_of_input;
		return byte;
	}
	if (ended_)
		return end_of_input;
	unsigned char byte = 0;
	const int result = read_(context_, &byte);
	if (result <= 0 || byte == 0x1A) {
		failed_ = result < 0;
		ended_ = true;
		return end_of_input;
	}
	return byte;
}

int first_byte_of_word(TextInput &input)
{
	int byte = input.get();
	while (is_space(byte))
		byte = input.get();
	return byte;
}

} // namespace dos
