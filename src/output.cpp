#include "output.h"

#include <cstring>

#include "platform.h"

// The buffer is written before it is read, so it is left as it is.
// cppcheck-suppress uninitMemberVar
Output::Output(int fd, const char *line_end) noexcept
    : fd_(fd),
      terminal_(platform::is_terminal(fd)), line_end_{line_end[0], line_end[1]},
      line_end_length_(std::strlen(line_end)),
      block_(terminal_ ? terminal_block : file_block)
{
}

// A row may fill more than one block; what is left moves to the front. A
// picture's line end may be held, so its bytes stay behind the blocks.
void Output::write_blocks()
{
	const std::size_t kept = picture_rows_ > 0 ? line_end_length_ : 0;
	std::size_t written = 0;
	for (; pending_ - written >= block_ + kept; written += block_)
		write_out(buffer_ + written, block_);
	pending_ -= written;
	std::memmove(buffer_, buffer_ + written, pending_);
}

void Output::put(const char *text)
{
	const std::size_t length = std::strlen(text);
	std::memcpy(space(), text, length);
	commit(space() + length);
}

void Output::put_line(const char *text)
{
	put(text);
	char *const next = space();
	next[0] = line_end_[0];
	next[1] = line_end_[1];
	commit(next + line_end_length_);
}

void Output::flush()
{
	write_out(buffer_, pending_);
	pending_ = 0;
}

std::size_t Output::held() const
{
	return picture_rows_ > 0 && pending_ > 0 &&
			       buffer_[pending_ - 1] ==
				       line_end_[line_end_length_ - 1]
		       ? line_end_length_
		       : 0;
}

void Output::write_out_unheld()
{
	const std::size_t kept = held();
	write_out(buffer_, pending_ - kept);
	std::memmove(buffer_, buffer_ + pending_ - kept, kept);
	pending_ = kept;
}

void Output::keep_picture_on(int rows)
{
	picture_rows_ = rows > 0 ? static_cast<std::size_t>(rows) : 0;
	lines_shown_ = 0;
}

// The cursor is on the bottom row once the lines on the screen are one
// fewer than its rows, and stays there as each further line scrolls.
void Output::end_picture()
{
	if (picture_rows_ == 0)
		return;
	write_out_unheld();
	if (pending_ > 0 && lines_shown_ + 1 >= picture_rows_)
		pending_ = 0;
	picture_rows_ = 0;
}

void Output::write_out(const char *bytes, std::size_t count)
{
	if (picture_rows_ > 0)
		for (std::size_t i = 0; i < count; ++i)
			lines_shown_ +=
				bytes[i] == line_end_[line_end_length_ - 1];
	while (count > 0 && !failed_) {
		const long written = platform::write_some(fd_, bytes, count);
		if (written <= 0) {
			failed_ = true;
			break;
		}
		bytes += written;
		count -= static_cast<std::size_t>(written);
	}
}
