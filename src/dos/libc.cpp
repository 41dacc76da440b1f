// The few pieces of a C library that QUILM.COM needs, written for it: the
// command line, the memory and string functions the compiler and quilm
// call, a heap that only grows, the text streams of standard input and
// standard error, and the one formatted read of the wait. What needs no
// DOS is in text.cpp, where the host's tests reach it.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos.h"
#include "text.h"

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

} // namespace

// argc and argv for main, from the command line in the program segment
// prefix.
extern "C" void read_command_line()
{
	const std::size_t length = std::min<std::size_t>(command_tail[0], 127);
	std::memcpy(command_line, command_tail + 1, length);
	arguments[0] = program_name;
	program_argc = 1 + dos::split_command_line(command_line, length,
						   arguments + 1, 64);
	arguments[program_argc] = nullptr;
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

// The C library's own signature.
// cppcheck-suppress constParameter
extern "C" void free(void *block)
{
	if (block != nullptr && block == last_block) {
		heap_end = last_block;
		last_block = nullptr;
	}
}

long dos::write_text(Handle handle, const char *bytes, std::size_t count)
{
	// A write of nothing would cut a file short where it stands.
	if (count == 0)
		return 0;
	// What does not fit, translated, is left to the caller's next call.
	static char translated[1024];
	std::size_t length = 0;
	const std::size_t taken = translate_line_ends(
		bytes, count, translated, sizeof translated, &length);
	const Result written =
		write(handle, translated, static_cast<std::uint16_t>(length));
	if (written.failed)
		return -1;
	if (written.value == length)
		return static_cast<long>(taken);
	// A full disk takes fewer.
	const std::size_t whole =
		whole_bytes(std::string_view(bytes, taken), written.value);
	return whole > 0 ? static_cast<long>(whole) : -1;
}

// Standard input and standard error as text streams. Of the C library's
// FILE only the one flag of a failure is used.
namespace {

FILE input_file;
FILE error_file;
constexpr int failed_flag = 1;

dos::Handle handle_of(const FILE *stream)
{
	return stream == &error_file ? 2 : 0;
}

// Standard input is read a buffer at a time, as C libraries read it: on
// the console that is a typed line, ended by Enter, which DOS shows while
// it is typed and lets the user mend; DOSBox would otherwise end a read of
// one byte at the first key.
int read_standard_input(unsigned char *byte)
{
	static unsigned char buffer[128]; // what one line of DOS holds
	static std::uint16_t filled = 0;
	static std::uint16_t next = 0;
	if (next == filled) {
		const dos::Result result = dos::read(0, buffer, sizeof buffer);
		if (result.failed)
			return -1;
		filled = result.value;
		next = 0;
		if (filled == 0)
			return 0;
	}
	*byte = buffer[next++];
	return 1;
}

dos::TextInput standard_input(read_standard_input);

} // namespace

extern "C" {
FILE *stdin = &input_file;
FILE *stderr = &error_file;
}

extern "C" int ferror(FILE *stream)
{
	if (stream == &input_file && standard_input.failed())
		return 1;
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

extern "C" int scanf(const char *format, ...)
{
	std::va_list words;
	va_start(words, format);
	const int stored = dos::scan(standard_input, format, words);
	va_end(words);
	return stored;
}
