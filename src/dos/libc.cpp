// The few pieces of a C library that QUILM.COM needs, written for it: the
// command line, the memory and string functions the compiler and quilm
// call, a heap that only grows, and standard input as a text stream, which
// the wait reads. What needs no DOS is in text.cpp, where
// the host's tests reach it.
//
// Each function is declared here as this library has it, not taken from
// the headers of the compiler's C library, which describe that library.
// The core reaches the memory and string functions and the heap through
// those headers by their C names alone, which is all the link matches, and
// their arguments are the standard ones; it reads standard input through
// the platform, so that there is no FILE, whose layout is that library's.
//
// The edges this library leaves out, since quilm cannot reach them:
// - memcpy, memmove and memset count in CX, the low half of the count: a
//   count of 64 KiB or more, which cannot fit the one segment, is never
//   asked for.
// - malloc(0) gives the place the next block will have; quilm asks for
//   names and a list with a null pointer at its end, never for nothing.
// - The compiler keeps values in the upper halves of the 32-bit registers
//   across int 21h: DOS, its drivers and DOSBox are 16-bit code that
//   leaves them as they were.
#include <cstddef>
#include <cstdint>

#include "dos.h"
#include "text.h"

extern "C" {
void *memcpy(void *to, const void *from, std::size_t count);
void *memmove(void *to, const void *from, std::size_t count);
void *memset(void *to, int byte, std::size_t count);
std::size_t strlen(const char *text);
int strcmp(const char *left, const char *right);
void *malloc(std::size_t size);
void free(void *block);
}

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
QUILM_WRITTEN_BEFORE_READ char command_line[128];
QUILM_WRITTEN_BEFORE_READ char *arguments[1 + 64 + 1];
char program_name[] = "QUILM";

} // namespace

// argc and argv for main, from the command line in the program segment
// prefix.
extern "C" void read_command_line()
{
	const std::size_t length =
		command_tail[0] < 127 ? command_tail[0] : 127;
	memcpy(command_line, command_tail + 1, length);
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

namespace {

// Standard input is read a buffer at a time, as C libraries read it: on
// the console that is a typed line, ended by Enter, which DOS shows while
// it is typed and lets the user mend; DOSBox would otherwise end a read of
// one byte at the first key.
struct LineBuffer {
	unsigned char bytes[128]; // what one line of DOS holds
	std::uint16_t filled;
	std::uint16_t next;
};

LineBuffer input_line;

int read_standard_input(void *context, unsigned char *byte)
{
	auto &line = *static_cast<LineBuffer *>(context);
	if (line.next == line.filled) {
		const dos::Result result =
			dos::read(0, line.bytes, sizeof line.bytes);
		if (result.failed)
			return -1;
		line.filled = result.value;
		line.next = 0;
		if (line.filled == 0)
			return 0;
	}
	*byte = line.bytes[line.next++];
	return 1;
}

dos::TextInput standard_input(read_standard_input, &input_line);

} // namespace

bool dos::wait_for_word()
{
	return dos::first_byte_of_word(standard_input) >= 0 ||
	       !standard_input.failed();
}
