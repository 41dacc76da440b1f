// Standard output's blocks and failures, seen from the descriptor's other
// end: the size of every write, what reaches a terminal, and what a failed
// or interrupted write leaves there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cells.h"
#include "output.h"
#include "screen.h"

namespace {

using namespace std::chrono_literals;

// A packet socket keeps every write apart, so the reader sees the size of
// each.
class WriteSizes : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends_), 0);
	}
	void TearDown() override
	{
		close(ends_[0]);
		close(ends_[1]);
	}

	// The sizes of the writes made since the last call.
	std::vector<std::size_t> writes()
	{
		std::vector<std::size_t> sizes;
		static char buffer[Output::terminal_block + Output::room];
		ssize_t count = 0;
		while ((count = recv(ends_[1], buffer, sizeof buffer,
				     MSG_DONTWAIT)) > 0)
			sizes.push_back(static_cast<std::size_t>(count));
		return sizes;
	}

	int ends_[2] = {-1, -1};
};

using Sizes = std::vector<std::size_t>;

// Not a terminal: blocks of exactly 512 bytes, each as soon as it is full,
// all of them when one line fills more than one, and the rest only when
// flushed; the end of a block of input changes nothing.
TEST_F(WriteSizes, FullBlocksThenTheRest)
{
	Output out(ends_[0]);
	ASSERT_FALSE(out.terminal());
	out.put(std::string(300, 'a').c_str());
	out.input_rendered();
	out.put(std::string(211, 'a').c_str());
	EXPECT_EQ(writes(), Sizes{}) << "511 bytes written before a flush";
	out.put(std::string(ScreenRenderer::longest_line, 'b')
			.c_str()); // 1233 pending
	EXPECT_EQ(writes(), (Sizes{512, 512}));
	out.put(std::string(303, 'c').c_str()); // 209 + 303: exactly a block
	EXPECT_EQ(writes(), Sizes{512}) << "a full block waited";
	out.put("d");
	out.input_rendered();
	EXPECT_EQ(writes(), Sizes{});
	out.flush();
	out.flush();
	EXPECT_EQ(writes(), Sizes{1});
	EXPECT_FALSE(out.failed());
}

// A line end of two bytes counts in the blocks as any other bytes do: 80
// rows of one cell make 240 bytes, rows of 80 cells 82 bytes each.
TEST_F(WriteSizes, CrLfCountsInTheBlocks)
{
	Output out(ends_[0], "\r\n");
	int attribute = normal_attribute;
	ScreenRenderer renderer(out, &attribute, false);
	const std::string image = repeated(row("x", 0x07), 80) +
				  repeated(row(std::string(80, 'y'), 0x07), 7);
	renderer.feed(reinterpret_cast<const unsigned char *>(image.data()),
		      image.size());
	renderer.finish();
	EXPECT_EQ(writes(), Sizes{512}) << "240 + 574 bytes";
	out.flush();
	EXPECT_EQ(writes(), Sizes{302});
}

// Reads a descriptor on a thread of its own, once started, until its
// other end is closed.
class Drain {
public:
	explicit Drain(int fd) : fd_(fd) {}
	~Drain()
	{
		if (reader_.joinable())
			reader_.join();
	}
	Drain(const Drain &) = delete;
	Drain &operator=(const Drain &) = delete;

	void start()
	{
		reader_ = std::thread([this] {
			char buffer[4096];
			ssize_t count = 0;
			// A terminal's reader gets EIO once the other side is
			// closed, a pipe's the end of the file.
			while ((count = ::read(fd_, buffer, sizeof buffer)) >
			       0) {
				const std::lock_guard<std::mutex> lock(mutex_);
				read_.append(buffer,
					     static_cast<std::size_t>(count));
				arrived_.notify_all();
			}
		});
	}

	// Everything read once the other end is closed.
	std::string to_the_end()
	{
		if (reader_.joinable())
			reader_.join();
		return read_;
	}

	// What has been read once that is count bytes, or after 5 seconds.
	std::string read(std::size_t count)
	{
		std::unique_lock<std::mutex> lock(mutex_);
		arrived_.wait_for(lock, 5s,
				  [&] { return read_.size() >= count; });
		return read_;
	}

private:
	int fd_;
	std::thread reader_;
	std::mutex mutex_;
	std::condition_variable arrived_;
	std::string read_;
};

// A pseudo-terminal that shows its bytes as written, no LF to CR LF. The
// program writes on its terminal side; drain reads the other.
class PseudoTerminal {
public:
	PseudoTerminal()
	{
		if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
			throw std::runtime_error("openpty failed");
		termios settings{};
		tcgetattr(slave_, &settings);
		cfmakeraw(&settings);
		tcsetattr(slave_, TCSANOW, &settings);
		drain_ = std::make_unique<Drain>(master_);
	}
	~PseudoTerminal()
	{
		close_terminal_side();
		// The drain's thread is joined before its descriptor goes.
		drain_.reset();
		close(master_);
	}
	PseudoTerminal(const PseudoTerminal &) = delete;
	PseudoTerminal &operator=(const PseudoTerminal &) = delete;

	int fd() const { return slave_; }
	Drain &drain() { return *drain_; }
	void close_terminal_side()
	{
		if (slave_ >= 0)
			close(slave_);
		slave_ = -1;
	}

private:
	int master_ = -1;
	int slave_ = -1;
	std::unique_ptr<Drain> drain_;
};

// The output with a fenced area right behind it: a render that writes
// past the end of the output's buffer changes the fence.
struct FencedOutput {
	explicit FencedOutput(int fd) : out(fd)
	{
		std::memset(fence, fence_byte, sizeof fence);
	}
	bool fence_intact() const
	{
		for (const unsigned char byte : fence)
			if (byte != fence_byte)
				return false;
		return true;
	}

	static constexpr unsigned char fence_byte = 0xA5;
	Output out;
	unsigned char fence[ScreenRenderer::longest_line];
};

// A terminal's block is large, and the longest lines must still fit behind
// a block that is nearly full: 1000 rows of 721 bytes cross it at many
// offsets.
TEST(TerminalOutput, LongestLinesFitBehindAFullBlock)
{
	const std::string image = repeated(dense_row, 1000);
	const std::string expected = repeated(dense_line, 1000);
	PseudoTerminal terminal;
	terminal.drain().start();
	const auto fenced = std::make_unique<FencedOutput>(terminal.fd());
	ASSERT_TRUE(fenced->out.terminal());
	int attribute = normal_attribute;
	ScreenRenderer renderer(fenced->out, &attribute, true);
	renderer.feed(reinterpret_cast<const unsigned char *>(image.data()),
		      image.size());
	renderer.finish();
	EXPECT_TRUE(fenced->fence_intact()) << "wrote past the output buffer";
	fenced->out.flush();
	terminal.close_terminal_side();
	EXPECT_EQ(terminal.drain().read(expected.size()), expected);
	EXPECT_FALSE(fenced->out.failed());
}

// Images rendered with -a as a run renders them: a block of input at a
// time, most ending inside a row, the output told at the end of each.
void render_files(Output &out, const std::vector<std::string> &images,
		  std::size_t input_block)
{
	int attribute = normal_attribute;
	for (const std::string &image : images) {
		ScreenRenderer renderer(out, &attribute, true);
		for (std::size_t at = 0; at < image.size(); at += input_block) {
			const std::string block = image.substr(at, input_block);
			renderer.feed(reinterpret_cast<const unsigned char *>(
					      block.data()),
				      block.size());
			out.input_rendered();
		}
		renderer.finish();
		out.input_rendered();
	}
}

// What a file gets of the images: every line end.
std::string file_bytes(const std::vector<std::string> &images,
		       const char *line_end, std::size_t input_block)
{
	int ends[2];
	if (pipe(ends) != 0)
		return "pipe failed";
	Drain drain(ends[0]);
	drain.start();
	{
		Output out(ends[1], line_end);
		render_files(out, images, input_block);
		out.flush();
	}
	close(ends[1]);
	const std::string bytes = drain.to_the_end();
	close(ends[0]);
	return bytes;
}

std::string rows_of(int count, const std::string &text = "row")
{
	std::string rows;
	for (int i = 0; i < count; ++i)
		rows += row(text + std::to_string(i), i % 2 ? 0x70 : 0x07);
	return rows;
}

// Rows of plain text whose lines, text and line end, fill a terminal's
// block exactly, so that the block is full just as the last line ends,
// when they come in one block of input.
std::string rows_filling_a_block(std::size_t line_end_length)
{
	const std::size_t line = 64;
	static_assert(Output::terminal_block % line == 0);
	return repeated(row(std::string(line - line_end_length, 'b')),
			static_cast<int>(Output::terminal_block / line));
}

constexpr std::size_t whole_image = std::size_t{1} << 20;

struct KeptPictureCase {
	const char *name;
	std::vector<std::string> images;
	int screen_rows;
	// Whether the terminal gets the last line end, as a file does, or
	// everything else alone.
	bool last_line_end_written;
	const char *line_end = "\n";
	std::size_t input_block = 1000;
};

// clang-format off
const KeptPictureCase kept_picture_cases[] = {
	{"rows_25_on_25", {rows_of(25)}, 25, false},
	{"rows_25_on_26", {rows_of(25)}, 26, true},
	{"rows_24_on_25", {rows_of(24)}, 25, true},
	{"rows_26_on_25", {rows_of(26)}, 25, false},
	{"rows_25_on_25_crlf", {rows_of(25)}, 25, false, "\r\n"},
	{"rows_24_on_25_crlf", {rows_of(24)}, 25, true, "\r\n"},
	{"two_files_on_25", {rows_of(12, "a"), rows_of(13, "b")}, 25, false},
	{"two_files_on_26", {rows_of(12, "a"), rows_of(13, "b")}, 26, true},
	{"empty_file_after_the_picture", {rows_of(25), ""}, 25, false},
	// The part row ends the picture with no line end of its own.
	{"part_row_last", {rows_of(24) + cells("end", 0x0F)}, 25, true},
	{"part_row_after_25_rows", {rows_of(25) + cells("end", 0x07)}, 25, true},
	// Half a cell shows nothing: the line end before it is the last.
	{"half_a_cell_after_25_rows", {rows_of(25) + "h"}, 25, false},
	{"lines_fill_a_block", {rows_filling_a_block(1)}, 25, false, "\n",
	 whole_image},
	{"lines_fill_a_block_crlf", {rows_filling_a_block(2)}, 25, false,
	 "\r\n", whole_image},
	{"no_rows", {""}, 25, true},
};
// clang-format on

void PrintTo(const KeptPictureCase &kept, std::ostream *os)
{
	*os << kept.name;
}

class KeptPicture : public testing::TestWithParam<KeptPictureCase> {};

// A picture kept on a screen of its rows, whose cursor starts at the top
// left: the terminal gets what a file gets, but for the last line end
// where the cursor is then on the screen's bottom row, and nothing of it
// is written before the picture ends.
TEST_P(KeptPicture, LastLineEndLeftOutOnTheBottomRow)
{
	const KeptPictureCase &kept = GetParam();
	std::string expected =
		file_bytes(kept.images, kept.line_end, kept.input_block);
	if (!kept.last_line_end_written) {
		ASSERT_TRUE(expected.ends_with(kept.line_end));
		expected.resize(expected.size() - std::strlen(kept.line_end));
	}
	PseudoTerminal terminal;
	terminal.drain().start();
	const auto out = std::make_unique<Output>(terminal.fd(), kept.line_end);
	ASSERT_TRUE(out->terminal());
	out->keep_picture_on(kept.screen_rows);
	render_files(*out, kept.images, kept.input_block);
	out->end_picture();
	out->put(RESET);
	out->flush();
	terminal.close_terminal_side();
	EXPECT_EQ(terminal.drain().to_the_end(), expected + RESET);
	EXPECT_FALSE(out->failed());
}

INSTANTIATE_TEST_SUITE_P(
	Screens, KeptPicture, testing::ValuesIn(kept_picture_cases),
	[](const testing::TestParamInfo<KeptPictureCase> &test) {
		return std::string(test.param.name);
	});

void ignore_signal(int /*signal*/) {}

// Writes text through out on a thread of its own while drain does not
// read, interrupts the blocked writes with signals, then lets drain read.
// Returns whether out saw a failure.
bool write_interrupted(Output &out, const std::string &text, Drain &drain)
{
	struct sigaction interrupt = {};
	interrupt.sa_handler = ignore_signal; // and no SA_RESTART
	struct sigaction before = {};
	sigaction(SIGUSR1, &interrupt, &before);
	std::thread writer([&] {
		for (std::size_t at = 0; at < text.size(); at += 500)
			out.put(text.substr(at, 500).c_str());
		out.flush();
	});
	for (int i = 0; i < 2; ++i) {
		std::this_thread::sleep_for(150ms);
		pthread_kill(writer.native_handle(), SIGUSR1);
	}
	std::this_thread::sleep_for(50ms);
	drain.start();
	writer.join();
	sigaction(SIGUSR1, &before, nullptr);
	return out.failed();
}

// Numbered lines, so that a repeated or lost piece shows.
std::string numbered_lines(int count)
{
	std::string text;
	for (int line = 0; line < count; ++line)
		text += std::to_string(100000 + line) + "\n";
	return text;
}

// A terminal takes far less than its block before the writer blocks; a
// signal there makes the write return what it took, and the rest must
// follow, no byte repeated or lost.
TEST(InterruptedWrite, TerminalGoesOnWhereItStopped)
{
	const std::string text = numbered_lines(20000);
	PseudoTerminal terminal;
	Output out(terminal.fd());
	ASSERT_TRUE(out.terminal());
	EXPECT_FALSE(write_interrupted(out, text, terminal.drain()));
	terminal.close_terminal_side();
	EXPECT_EQ(terminal.drain().read(text.size()), text);
}

// A pipe that is full takes nothing of a block, so an interrupted write
// there has written nothing, and must be tried again.
TEST(InterruptedWrite, FullPipeIsTriedAgain)
{
	int ends[2];
	ASSERT_EQ(pipe(ends), 0);
	ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
	const std::string filler(512, 'f');
	std::string filled;
	while (write(ends[1], filler.data(), filler.size()) > 0)
		filled += filler;
	ASSERT_EQ(fcntl(ends[1], F_SETFL, 0), 0);

	const std::string text = numbered_lines(1000);
	Drain drain(ends[0]);
	{
		Output out(ends[1]);
		EXPECT_FALSE(write_interrupted(out, text, drain));
	}
	close(ends[1]);
	EXPECT_EQ(drain.read(filled.size() + text.size()), filled + text);
	close(ends[0]);
}

// The first failed write is kept, and nothing more is tried after it.
TEST(OutputFailure, FirstFailedWriteEndsWriting)
{
	int ends[2];
	ASSERT_EQ(pipe(ends), 0);
	close(ends[0]);
	Output out(ends[1]);
	signal(SIGPIPE, SIG_IGN);
	out.put("x");
	EXPECT_FALSE(out.failed()) << "failed before any write";
	out.flush();
	signal(SIGPIPE, SIG_DFL);
	EXPECT_TRUE(out.failed());
	close(ends[1]);
}

// Even where a later write would succeed: a pipe that is full at the first
// write and emptied after it receives nothing more.
TEST(OutputFailure, NoWriteIsTriedAfterTheFirstFailure)
{
	int ends[2];
	ASSERT_EQ(pipe(ends), 0);
	ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
	ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
	const std::string filler(4096, 'f');
	while (write(ends[1], filler.data(), filler.size()) > 0) {
	}
	Output out(ends[1]);
	out.put(std::string(ScreenRenderer::longest_line, 'a').c_str());
	EXPECT_TRUE(out.failed()) << "a write into a full pipe succeeded";

	char buffer[4096];
	while (read(ends[0], buffer, sizeof buffer) > 0) {
	}
	out.put(std::string(ScreenRenderer::longest_line, 'b').c_str());
	out.flush();
	EXPECT_EQ(read(ends[0], buffer, sizeof buffer), -1)
		<< "written after the failure";
	close(ends[0]);
	close(ends[1]);
}

} // namespace
