// The few pieces of a C library that QUILM.COM needs, written for it: the
// command line, the memory and string functions the compiler and quilm
// call, a heap that only grows, the text streams of standard input and
// standard error, and the one formatted read of the wait.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos.h"

// From the linker script and the start-up code.
extern "C" {
extern const unsigned char command_tail[128];
extern char heap_start[];
extern char stack_size[];
std::uint16_t stack_top;
int program_argc;
char **program_argv;
}

namespace {

// The command line has at most 127 bytes, so at most 64 words, behind the
// program's name.
char command_line[128];
char *arguments[1 + 64 + 1];
char program_name[] = "QUILM";

bool is_blank(int byte)
{
	return byte == ' ' || byte == '\t';
}

} // namespace

// Splits the command line that DOS leaves in the program segment prefix
// into words at blanks, as argc and argv for main. COMMAND.COM has taken
// out the redirections already; the words keep their case.
extern "C" void read_command_line()
{
	std::size_t length = std::min<std::size_t>(command_tail[0], 127);
	std::memcpy(command_line, command_tail + 1, length);
	int count = 0;
	arguments[count++] = program_name;
	for (std::size_t i = 0; i < length && command_line[i] != '\r';) {
		if (is_blank(command_line[i])) {
			command_line[i++] = '\0';
			continue;
		}
		arguments[count++] = command_line + i;
		while (i < length && command_line[i] != '\r' &&
		       !is_blank(command_line[i]))
			++i;
		if (i < length)
			command_line[i++] = '\0';
	}
	arguments[count] = nullptr;
	program_argc = count;
	program_argv = arguments;
}

// The string instructions work on DI, SI and CX in 16-bit code, which are
// the low halves of the pointers and the count.
extern "C" void *memcpy(void *to, const void *from, std::size_t count)
{
	void *out = to;
	asm volatile("rep movsb"
		     : "+D"(out), "+S"(from), "+c"(count)
		     :
		     : "memory");
	return to;
}

extern "C" void *memmove(void *to, const void *from, std::size_t count)
{
	if (to <= from || static_cast<const char *>(from) + count <= to)
		return memcpy(to, from, count);
	// Overlapping with the source first: copy from the end backwards.
	void *last = static_cast<char *>(to) + count - 1;
	const void *from_last = static_cast<const char *>(from) + count - 1;
	asm volatile("std\n\trep movsb\n\tcld"
		     : "+D"(last), "+S"(from_last), "+c"(count)
		     :
		     : "memory");
	return to;
}

extern "C" void *memset(void *to, int byte, std::size_t count)
{
	void *out = to;
	asm volatile("rep stosb"
		     : "+D"(out), "+c"(count)
		     : "a"(byte)
		     : "memory");
	return to;
}

extern "C" std::size_t strlen(const char *text)
{
	const char *end = text;
	while (*end != '\0')
		++end;
	return static_cast<std::size_t>(end - text);
}

extern "C" int strcmp(const char *left, const char *right)
{
	while (*left != '\0' && *left == *right) {
		++left;
		++right;
	}
	return static_cast<unsigned char>(*left) -
	       static_cast<unsigned char>(*right);
}

namespace {

// The heap lies between the data and the stack's room below SP. It only
// grows, except that freeing the last block takes it back, which is all
// that quilm's messages need; the names of the command line stay until
// the end.
char *heap_end = heap_start;
char *last_block = nullptr;

} // namespace

extern "C" void *malloc(std::size_t size)
{
	const std::size_t limit =
		stack_top - reinterpret_cast<std::uintptr_t>(stack_size);
	const std::size_t used = reinterpret_cast<std::uintptr_t>(heap_end);
	size = (size + 3) & ~std::size_t{3}; // pointers are 4 bytes
	if (used > limit || size > limit - used)
		return nullptr;
	last_block = heap_end;
	heap_end += size;
	return last_block;
}

extern "C" void free(void *block)
{
	if (block != nullptr && block == last_block) {
		heap_end = last_block;
		last_block = nullptr;
	}
}

long dos::write_text(Handle handle, const char *bytes, std::size_t count)
{
	// Twice the most that one call takes, for LFs alone.
	static char translated[1024];
	std::size_t taken = 0;
	std::size_t length = 0;
	while (taken < count && length < sizeof translated - 1) {
		if (bytes[taken] == '\n')
			translated[length++] = '\r';
		translated[length++] = bytes[taken++];
	}
	const Result written =
		write(handle, translated, static_cast<std::uint16_t>(length));
	if (written.failed)
		return -1;
	if (written.value == length)
		return static_cast<long>(taken);
	// A full disk takes fewer: count the bytes that went out whole, a
	// line end being whole with its LF.
	std::size_t whole = 0;
	for (std::size_t out = 0; whole < taken; ++whole) {
		out += bytes[whole] == '\n' ? 2 : 1;
		if (out > written.value)
			break;
	}
	return whole > 0 ? static_cast<long>(whole) : -1;
}

// Standard input and standard error as text streams. Only the fields that
// say which handle a stream is and whether it has failed are used, with
// the byte read ahead of a CR.
namespace {

FILE input_file;
FILE error_file;
int read_ahead = -1;
bool input_ended = false;

constexpr int failed_flag = 1;

dos::Handle handle_of(const FILE *stream)
{
	return stream == &error_file ? 2 : 0;
}

// The next byte of standard input, or EOF at its end or on an error. A CR
// followed by LF reads as LF, and the byte 1A (Ctrl-Z) ends the input.
int read_byte()
{
	if (read_ahead >= 0) {
		const int byte = read_ahead;
		read_ahead = -1;
		return byte;
	}
	if (input_ended)
		return EOF;
	unsigned char byte = 0;
	const dos::Result result = dos::read(0, &byte, 1);
	if (result.failed || result.value == 0 || byte == 0x1A) {
		if (result.failed)
			input_file._flags |= failed_flag;
		input_ended = true;
		return EOF;
	}
	if (byte == '\r') {
		const int next = read_byte();
		if (next == '\n')
			return next;
		read_ahead = next;
	}
	return byte;
}

bool is_space(int byte)
{
	return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

} // namespace

extern "C" {
FILE *stdin = &input_file;
FILE *stderr = &error_file;
}

extern "C" int ferror(FILE *stream)
{
	return stream->_flags & failed_flag;
}

extern "C" int fputs(const char *text, FILE *stream)
{
	const std::size_t length = std::strlen(text);
	std::size_t done = 0;
	while (done < length) {
		const long written = dos::write_text(
			handle_of(stream), text + done, length - done);
		if (written <= 0) {
			stream->_flags |= failed_flag;
			return EOF;
		}
		done += static_cast<std::size_t>(written);
	}
	return 0;
}

// Formatted reading as the wait uses it, from standard input: white space
// in the format skips white space, "%Ns" (N optional) skips white space
// and takes a word of at most N bytes, and any other byte must match.
// Another conversion ends the reading. Returns how many words were taken,
// or EOF when the input ended before the first.
extern "C" int scanf(const char *format, ...)
{
	va_list words;
	va_start(words, format);
	int taken = 0;
	int ended = 0;
	for (const char *f = format; *f != '\0' && !ended; ++f) {
		int byte = 0;
		if (is_space(*f) || *f == '%') {
			while (is_space(byte = read_byte())) {
			}
			if (*f != '%') {
				read_ahead = byte;
				continue;
			}
		} else {
			byte = read_byte();
			if (byte != *f) {
				read_ahead = byte;
				break;
			}
			continue;
		}
		std::size_t width = 0;
		while (*++f >= '0' && *f <= '9')
			width = width * 10 + static_cast<std::size_t>(*f - '0');
		if (*f != 's') {
			read_ahead = byte;
			break;
		}
		if (byte == EOF) {
			ended = 1;
			break;
		}
		char *word = va_arg(words, char *);
		std::size_t length = 0;
		word[length++] = static_cast<char>(byte);
		while (width == 0 || length < width) {
			byte = read_byte();
			if (byte == EOF || is_space(byte)) {
				read_ahead = byte;
				break;
			}
			word[length++] = static_cast<char>(byte);
		}
		word[length] = '\0';
		++taken;
	}
	va_end(words);
	return taken == 0 && ended ? EOF : taken;
}
