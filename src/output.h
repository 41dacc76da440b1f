// Standard output as quilm writes it: one buffer, emptied straight onto the
// descriptor. Every byte that reaches the descriptor is made here, the line
// ends included, so that the system writes them as they are.
#ifndef QUILM_OUTPUT_H
#define QUILM_OUTPUT_H

#include <cstddef>

#include "platform.h"

// Output to a file or a pipe goes out in blocks of exactly 512 bytes, and
// what is left before a message and at the end. A terminal gets larger
// writes, and everything pending whenever a block of input has been
// rendered or a message is about to appear, so that it always shows what
// has been read, in order.
//
// The first write that fails ends all writing: what is pending and all
// that follows is dropped, and failed() says so from then on.
class Output {
public:
	static constexpr std::size_t file_block = 512;
	static constexpr std::size_t terminal_block = platform::terminal_block;
	// What space() always has room for.
	static constexpr std::size_t room = 1024;

	// Writes to the open descriptor fd, which may also be closed, ending
	// lines with line_end, of one or two bytes.
	explicit Output(int fd,
			const char *line_end = platform::line_end()) noexcept;
	Output(const Output &) = delete;
	Output &operator=(const Output &) = delete;

	bool terminal() const { return terminal_; }
	bool failed() const { return failed_; }

	// Where the next bytes go, room bytes of them at most, taken into the
	// output by commit().
	char *space() { return buffer_ + pending_; }
	void commit(const char *end)
	{
		pending_ = static_cast<std::size_t>(end - buffer_);
		if (pending_ >= block_)
			write_blocks();
	}

	// The line end, two bytes of which are always stored at next, for a
	// store of fixed size; it takes line_end_length() of them.
	const char *line_end() const { return line_end_; }
	std::size_t line_end_length() const { return line_end_length_; }

	// Text of at most room bytes.
	void put(const char *text);
	// Text of at most room - 2 bytes, and the line end.
	void put_line(const char *text);

	// Writes everything pending now.
	void flush();

	// The end of a block of input: a terminal shows what it made now,
	// all but a line end held for the picture (see keep_picture_on).
	void input_rendered()
	{
		if (terminal())
			write_out_unheld();
	}

	// A picture, waited on once it is out, on a terminal of rows rows
	// whose cursor is at the top left now and whose lines do not wrap:
	// from here on, the line ends that reach the screen are counted, and
	// the last line end of what has been rendered is held back until more
	// follows, so that the end of the picture can leave it out.
	void keep_picture_on(int rows);
	// Lines that reached the picture's screen from elsewhere: a message.
	void lines_shown(std::size_t count) { lines_shown_ += count; }
	// The end of the picture: a line end held back is left out where it
	// would scroll the screen, its cursor on the bottom row, so that the
	// first row stays in sight; it is written where there is room below.
	void end_picture();

private:
	void write_blocks();
	void write_out(const char *bytes, std::size_t count);
	// Everything pending but a line end held for the picture.
	void write_out_unheld();
	// How many bytes at the end may wait for the picture's end: the line
	// end where it ends what is pending, otherwise none. Only a line end
	// ends in its last byte: the text is printable, and the sequences are
	// ESC, [ and printable bytes.
	std::size_t held() const;

	int fd_;
	bool terminal_;
	char line_end_[2];
	std::size_t line_end_length_;
	std::size_t block_;
	std::size_t pending_ = 0;
	bool failed_ = false;
	std::size_t picture_rows_ = 0; // 0: no picture kept on a screen
	std::size_t lines_shown_ = 0;
	// A block is written out only with a line end's two bytes after it,
	// which the picture may hold, so they are room of their own.
	char buffer_[terminal_block + 2 + room];
};

#endif
