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
	if (escape_ == Escape::after_esc) {
		escape_ = byte == '[' ? Escape::started : Escape::none;
		parameter_ = '0';
		return;
	}
	if (escape_ == Escape::started) {
		if (byte >= 0x20 && byte < 0x40) {
			parameter_ = byte;
			return;
		}
		// Any other byte ends the sequence.
		escape_ = Escape::none;
		if (byte == 'J' && parameter_ == '2') {
			column_ = 0;
			rendition_ = '0';
		}
		if (byte == 'm' && rendition_ != 0)
			rendition_ = parameter_;
		return;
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

// The attribute that the driver gives the text after the reset and the
// rendition of a parameter, by the low bits of its digit: 0 normal text,
// 1 bold, 5 blink, 7 reverse video.
constexpr std::uint8_t rendition_attributes[8] = {0x07, 0x0F, 0x07, 0x07,
						  0x07, 0x87, 0x07, 0x70};

bool ConsoleRows::kept(char byte) const
{
	if (escape_ != Escape::none || rendition_ == 0 || width_ != 80)
		return false;
	if (byte == '\n')
		return rendition_ != '0';
	return column_ == 79 && static_cast<unsigned char>(byte) >= ' ';
}

std::size_t ConsoleRows::next(const char *bytes, std::size_t count,
			      std::size_t *left_out)
{
	*left_out = 0;
	if (width_ == 0)
		width_ = static_cast<std::uint16_t>(bios_.columns());
	for (std::size_t i = 0; i < count; ++i) {
		const char byte = bytes[i];
		const bool wrapped = (byte == '\r' || byte == '\n') &&
				     escape_ == Escape::none &&
				     column_ >= width_;
		if (wrapped || kept(byte)) {
			// The BIOS is asked once the bytes before are on the
			// console.
			if (i > 0)
				return i;
			// After a CR left out the column stays, so that a LF
			// after it is left out too; a character put leaves
			// the cursor in the last column.
			const std::uint8_t attribute =
				rendition_attributes[rendition_ & 7];
			if (wrapped ? bios_.cursor_column() == 0
				    : bios_.put(byte, attribute)) {
				if (byte == '\n')
					column_ = 0;
				*left_out = 1;
				return 0;
			}
		}
		follow(byte);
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
