// Standard output as quilm writes it: one buffer, emptied straight onto the
// descriptor.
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

	// Writes to the open descriptor fd, which may also be closed.
	explicit Output(int fd) noexcept;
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

	// Text of at most room bytes.
	void put(const char *text);

	// Writes everything pending now.
	void flush();

	// The end of a block of input: a terminal shows what it made now.
	void input_rendered()
	{
		if (terminal())
			flush();
	}

private:
	void write_blocks();
	void write_out(const char *bytes, std::size_t count);

	int fd_;
	bool terminal_;
	std::size_t block_;
	std::size_t pending_ = 0;
	bool failed_ = false;
	char buffer_[terminal_block + room];
};

// quilm's standard output.
extern Output standard_output;

#endif
