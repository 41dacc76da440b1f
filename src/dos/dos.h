// The DOS services QUILM.COM uses, one small wrapper for each int 21h
// function, with the registers it takes and gives in a comment. Each
// needs DOS 2.0 or later; in a .COM program DS, ES and SS all hold the one
// segment, so a near pointer is all a call needs.
//
// The code is 16-bit code from a 32-bit compiler: a pointer is a 32-bit
// register whose upper half is zero, and DOS reads its lower half.
#ifndef QUILM_DOS_H
#define QUILM_DOS_H

#include <cstdint>

namespace dos {

// A file or device handle: 0, 1 and 2 are standard input, output and
// error.
using Handle = std::uint16_t;

// The result of a call that sets the carry flag on failure: the value in
// AX, or DOS's error code there when failed is true.
struct Result {
	bool failed;
	std::uint16_t value;
};

// 3Dh, open a file. AL = 0 (read only), DS:DX = the name, NUL-terminated.
// AX = the handle, or the error.
inline Result open_for_reading(const char *name)
{
	bool failed = false;
	std::uint16_t ax = 0x3D00;
	asm volatile("int $0x21"
		     : "=@ccc"(failed), "+a"(ax)
		     : "d"(name)
		     : "memory");
	return {failed, ax};
}

// 3Fh, read from a handle. BX = the handle, CX = the most to read, DS:DX
// = where. AX = how many were read, 0 at the end, or the error.
inline Result read(Handle handle, void *buffer, std::uint16_t size)
{
	bool failed = false;
	std::uint16_t ax = 0x3F00;
	asm volatile("int $0x21"
		     : "=@ccc"(failed), "+a"(ax)
		     : "b"(handle), "c"(size), "d"(buffer)
		     : "memory");
	return {failed, ax};
}

// 40h, write to a handle. BX = the handle, CX = how many, DS:DX = the
// bytes. AX = how many were written (fewer when a disk is full), or the
// error.
inline Result write(Handle handle, const void *bytes, std::uint16_t count)
{
	bool failed = false;
	std::uint16_t ax = 0x4000;
	asm volatile("int $0x21"
		     : "=@ccc"(failed), "+a"(ax)
		     : "b"(handle), "c"(count), "d"(bytes)
		     : "memory");
	return {failed, ax};
}

// 3Eh, close a handle. BX = the handle.
inline void close(Handle handle)
{
	std::uint16_t ax = 0x3E00;
	asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "memory", "cc");
}

// The bits of device information (44h/00h).
inline constexpr std::uint16_t device = 0x80;        // not a file
inline constexpr std::uint16_t console_input = 0x01; // standard input's
inline constexpr std::uint16_t console_output = 0x02;

// 44h/00h, device information. BX = the handle. DX = the bits above;
// fails on a handle that is not open.
inline Result device_information(Handle handle)
{
	bool failed = false;
	std::uint16_t ax = 0x4400;
	std::uint16_t dx = 0;
	asm volatile("int $0x21"
		     : "=@ccc"(failed), "+a"(ax), "=d"(dx)
		     : "b"(handle)
		     : "memory");
	return {failed, failed ? ax : dx};
}

// What find first and find next leave in the disk transfer area.
struct FoundFile {
	char reserved[21]; // DOS's own, for find next
	std::uint8_t attribute;
	std::uint16_t time;
	std::uint16_t date;
	std::uint32_t size;
	char name[13]; // NUL-terminated, 8.3, in upper case
} __attribute__((packed));
static_assert(sizeof(FoundFile) == 43);

// 1Ah, set the disk transfer area. DS:DX = where find first and find
// next leave what they found. The one DOS sets at start is in the
// program segment prefix, over the command line.
inline void set_transfer_area(FoundFile *area)
{
	std::uint16_t ax = 0x1A00;
	asm volatile("int $0x21" : "+a"(ax) : "d"(area) : "memory", "cc");
}

// 4Eh, find first. CX = 0 (normal files only: no directories, volume
// labels, hidden or system files), DS:DX = the pattern. Fails when
// nothing matches.
inline bool find_first(const char *pattern)
{
	bool failed = false;
	std::uint16_t ax = 0x4E00;
	asm volatile("int $0x21"
		     : "=@ccc"(failed), "+a"(ax)
		     : "c"(0), "d"(pattern)
		     : "memory");
	return !failed;
}

// 4Fh, find next, from what find first left in the transfer area. Fails
// after the last match.
inline bool find_next()
{
	bool failed = false;
	std::uint16_t ax = 0x4F00;
	asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax) : : "memory");
	return !failed;
}

// 4Ch, end the program. AL = the exit status.
[[noreturn]] inline void exit(int status)
{
	const auto ax = static_cast<std::uint16_t>(
		0x4C00 | (static_cast<unsigned>(status) & 0xFF));
	asm volatile("int $0x21" : : "a"(ax));
	__builtin_unreachable();
}

// The BIOS's video services (int 10h), which tell where DOS's console
// writes put the cursor.
struct VideoMode {
	int columns;
	std::uint8_t page; // the page shown, which the console writes to
};

// 0Fh, the video mode. AH = its columns, AL = the mode, BH = the page.
inline VideoMode video_mode()
{
	std::uint16_t ax = 0x0F00;
	std::uint16_t bx = 0;
	asm volatile("int $0x10" : "+a"(ax), "=b"(bx) : : "cc");
	return {ax >> 8, static_cast<std::uint8_t>(bx >> 8)};
}

// 03h, where the cursor is. BH = the page. DH = its row, DL = its column;
// CX = its shape, and some BIOSes change AX too.
struct Cursor {
	std::uint8_t column;
	std::uint8_t row;
};

inline Cursor cursor(std::uint8_t page)
{
	std::uint16_t ax = 0x0300;
	std::uint16_t dx = 0;
	asm volatile("int $0x10"
		     : "+a"(ax), "=d"(dx)
		     : "b"(static_cast<std::uint16_t>(page << 8))
		     : "cx", "cc");
	return {static_cast<std::uint8_t>(dx),
		static_cast<std::uint8_t>(dx >> 8)};
}

// A character on the screen, and the attribute it shows in.
struct Cell {
	char character;
	std::uint8_t attribute;
};

// 09h, a cell at the cursor, which stays where it is. AL = the character,
// BH = the page, BL = the attribute, CX = how many times.
inline void put_at_cursor(std::uint8_t page, Cell cell)
{
	std::uint16_t ax = static_cast<std::uint16_t>(
		0x0900 | static_cast<unsigned char>(cell.character));
	asm volatile(
		"int $0x10"
		: "+a"(ax)
		: "b"(static_cast<std::uint16_t>(page << 8 | cell.attribute)),
		  "c"(1)
		: "cc", "memory");
}

// 06h, the screen from its top left (CX) to bottom_right (DH, DL)
// scrolled up one line (AL), the new line blank in normal text (BH).
inline void scroll_up(Cursor bottom_right)
{
	std::uint16_t ax = 0x0601;
	asm volatile("int $0x10"
		     : "+a"(ax)
		     : "b"(0x0700), "c"(0),
		       "d"(static_cast<std::uint16_t>(bottom_right.row << 8 |
						      bottom_right.column))
		     : "cc", "memory");
}

// The rows of the text mode, from the BIOS's data area: the number of its
// last row is at 0040:0084 on the EGA and later; the adapters before them
// leave it 0, and all of them show 25 rows.
inline int text_rows()
{
	std::uint8_t last_row = 0;
	asm volatile("pushw %%es\n\t"
		     "mov %1, %%es\n\t"
		     "movb %%es:0x84, %0\n\t"
		     "popw %%es"
		     : "=q"(last_row)
		     : "r"(std::uint16_t{0x40}));
	// cppcheck-suppress knownConditionTrueFalse ; set by the asm
	return last_row != 0 ? last_row + 1 : 25;
}

// Reads standard input as a DOS text stream up to the first byte that is
// not white space, as scanf("%1s") does. Returns false when standard input
// could not be read. (libc.cpp)
bool wait_for_word();

// Lets Ctrl-C and Ctrl-Break put the console back to normal text before
// DOS ends the program (start.S).
extern "C" void catch_ctrl_c();

} // namespace dos

#endif
