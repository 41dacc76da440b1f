// The renderer, the attribute table and the output blocks, on what the
// end-to-end cases cannot make: input in pieces of chosen sizes, every
// attribute value, and the size of every write.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "attribute.h"
#include "cells.h"
#include "output.h"
#include "screen.h"

namespace {

// Output to a temporary file, read back whole.
class Capture {
public:
	Capture() : file_(std::tmpfile())
	{
		if (file_ == nullptr)
			throw std::runtime_error("tmpfile failed");
	}
	~Capture() { std::fclose(file_); }
	Capture(const Capture &) = delete;
	Capture &operator=(const Capture &) = delete;

	int fd() const { return fileno(file_); }
	std::string text() const
	{
		std::string bytes;
		char buffer[4096];
		ssize_t count = 0;
		for (off_t at = 0;
		     (count = pread(fd(), buffer, sizeof buffer, at)) > 0;
		     at += count)
			bytes.append(buffer, static_cast<std::size_t>(count));
		return bytes;
	}

private:
	std::FILE *file_;
};

// What the renderer makes of an image handed to it chunk bytes at a time,
// and the attribute in force afterwards.
struct Rendering {
	std::string text;
	int attribute = 0;
};

Rendering render(const std::string &image, std::size_t chunk = 65536,
		 int attribute = normal_attribute)
{
	const Capture capture;
	Rendering rendering;
	{
		Output out(capture.fd());
		ScreenRenderer renderer(out, &attribute);
		for (std::size_t at = 0; at < image.size(); at += chunk) {
			const std::string piece = image.substr(at, chunk);
			renderer.feed(reinterpret_cast<const unsigned char *>(
					      piece.data()),
				      piece.size());
		}
		renderer.finish();
		out.flush();
	}
	rendering.text = capture.text();
	rendering.attribute = attribute;
	return rendering;
}

class Renderer : public testing::TestWithParam<int> {
protected:
	void SetUp() override { ansi_mode = GetParam(); }
	void TearDown() override { ansi_mode = 0; }
};

// Pieces that end inside a cell, one byte short of a row, exactly on a
// row, one byte into the next and inside the last, incomplete row render
// as one whole block does. Every row changes attribute inside itself.
TEST_P(Renderer, PiecesOfAnySize)
{
	const std::string image =
		cells("ab ", 0x07) + cells("cd" + std::string(75, ' '), 0x70) +
		cells("e", 0x70) + cells("f" + std::string(78, ' '), 0x0F) +
		row("g", 0x8F) + cells("h  i", 0x07) + "j";
	const std::string expected =
		ansi_mode ? "ab " RESET REVERSE "cd\ne" RESET BOLD
			    "f\n" RESET BLINK "g\n" RESET "h  i"
			  : "ab cd\nef\ng\nh  i";
	for (const std::size_t chunk :
	     {1UL, 3UL, 159UL, 160UL, 161UL, 319UL, 320UL, 481UL}) {
		EXPECT_EQ(render(image, chunk).text, expected)
			<< chunk << " bytes a piece";
	}
}

// A row longer than an output block, and rows whose lines straddle the
// blocks, come out whole and in order.
TEST_P(Renderer, LinesLongerThanABlock)
{
	std::string image;
	std::string expected;
	for (int i = 0; i < 12; ++i) {
		for (int column = 0; column < row_cells; ++column) {
			const int attribute = column % 2 ? 0x70 : 0x0F;
			image += cells("x", attribute);
			if (ansi_mode)
				expected += attribute == 0x70 ? RESET REVERSE
							      : RESET BOLD;
			expected += 'x';
		}
		expected += '\n';
	}
	EXPECT_EQ(render(image).text, expected);
}

// The caller's attribute is the one in force: it decides the first
// change and receives the last one.
TEST(RendererAnsi, AttributeInForceComesAndGoesThroughTheCaller)
{
	ansi_mode = 1;
	const Rendering rendering =
		render(row("menu", 0x70) + cells("x", 0x8F), 65536, 0x70);
	ansi_mode = 0;
	EXPECT_EQ(rendering.text, "menu\n" RESET BLINK "x");
	EXPECT_EQ(rendering.attribute, 0x8F);
}

INSTANTIATE_TEST_SUITE_P(Modes, Renderer, testing::Values(0, 1),
			 [](const testing::TestParamInfo<int> &test) {
				 return test.param ? "Ansi" : "Plain";
			 });

std::string attribute_sequences(int attribute)
{
	char sequences[16];
	return {sequences, put_attribute(attribute, sequences)};
}

TEST(Attribute, ThreeValuesHaveARenditionOfTheirOwn)
{
	EXPECT_EQ(attribute_sequences(0x0F), RESET BOLD);
	EXPECT_EQ(attribute_sequences(0x70), RESET REVERSE);
	EXPECT_EQ(attribute_sequences(0x8F), RESET BLINK);
}

// Matching is on the whole byte, so no other value shares their bits'
// meaning: 1F is not bold, F0 not reverse, 87 not blink.
TEST(Attribute, EveryOtherValueIsNormal)
{
	for (int attribute = 0; attribute < 256; ++attribute) {
		if (attribute == 0x0F || attribute == 0x70 || attribute == 0x8F)
			continue;
		EXPECT_EQ(attribute_sequences(attribute), RESET)
			<< std::hex << attribute;
	}
}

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

	std::vector<std::size_t> writes()
	{
		shutdown(ends_[0], SHUT_WR);
		std::vector<std::size_t> sizes;
		char buffer[Output::terminal_block];
		ssize_t count = 0;
		while ((count = recv(ends_[1], buffer, sizeof buffer,
				     MSG_DONTWAIT)) > 0)
			sizes.push_back(static_cast<std::size_t>(count));
		return sizes;
	}

	int ends_[2] = {-1, -1};
};

// Not a terminal: blocks of exactly 512 bytes as they fill, even when one
// line fills more than one, and the rest only when flushed.
TEST_F(WriteSizes, FullBlocksThenTheRest)
{
	Output out(ends_[0]);
	ASSERT_FALSE(out.terminal());
	std::string text(300, 'a');
	out.put(text.c_str());
	out.put(text.c_str());
	text.assign(longest_line, 'b');
	out.put(text.c_str());
	out.input_rendered();
	out.flush();
	out.flush();
	EXPECT_EQ(writes(), (std::vector<std::size_t>{512, 512, 297}));
	EXPECT_FALSE(out.failed());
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

} // namespace
