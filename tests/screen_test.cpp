// The renderer and the attribute table, on what the end-to-end cases cannot
// make: input in pieces of chosen sizes and every attribute value.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "attribute.h"
#include "cells.h"
#include "output.h"
#include "run_quilm.h"
#include "screen.h"

namespace {

// Output to a file of a scratch directory, read back whole. (The C
// library's tmpfile will not do: on Windows it names its files in the root
// of the drive, where the test programs running at once collide.)
class Capture {
public:
	Capture()
	    : file_(std::fopen((directory_.path() + "/output").c_str(), "w+b"))
	{
		if (file_ == nullptr)
			throw std::runtime_error("cannot make the output file");
	}
	~Capture() { std::fclose(file_); }
	Capture(const Capture &) = delete;
	Capture &operator=(const Capture &) = delete;

	int fd() const { return fileno(file_); }
	// Output writes to the descriptor; the stream has buffered nothing.
	std::string text() const
	{
		std::rewind(file_);
		std::string bytes;
		char buffer[4096];
		std::size_t count = 0;
		while ((count = std::fread(buffer, 1, sizeof buffer, file_)) >
		       0)
			bytes.append(buffer, count);
		return bytes;
	}

private:
	ScratchDirectory directory_;
	std::FILE *file_;
};

// What the renderer makes of an image handed to it chunk bytes at a time,
// after the output holds before, and the attribute in force afterwards.
struct Rendering {
	std::string text;
	int attribute = 0;
};

Rendering render(const std::string &image, bool with_attributes,
		 std::size_t chunk = 65536, int attribute = normal_attribute,
		 const char *line_end = "\n", const char *before = "")
{
	const Capture capture;
	Rendering rendering;
	{
		Output out(capture.fd(), line_end);
		out.put(before);
		ScreenRenderer renderer(out, &attribute, with_attributes);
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

class Renderer : public testing::TestWithParam<bool> {};

// Pieces that end inside a cell, one byte short of a row, exactly on a
// row, one byte into the next and inside the last, incomplete row render
// as one whole block does. Every row changes attribute inside itself.
TEST_P(Renderer, PiecesOfAnySize)
{
	const std::string image =
		cells("ab ", 0x07) + cells("cd" + std::string(75, ' '), 0x70) +
		cells("e", 0x70) + cells("f" + std::string(78, ' '), 0x0F) +
		row("g", 0x8F) + cells("h  i", 0x07) + "j";
	const bool with_attributes = GetParam();
	const std::string expected =
		with_attributes ? "ab " RESET REVERSE "cd\ne" RESET BOLD
				  "f\n" RESET BLINK "g\n" RESET "h  i"
				: "ab cd\nef\ng\nh  i";
	for (const std::size_t chunk :
	     {1UL, 3UL, 159UL, 160UL, 161UL, 319UL, 320UL, 481UL}) {
		EXPECT_EQ(render(image, with_attributes, chunk).text, expected)
			<< chunk << " bytes a piece";
	}
}

// The output's line end ends every complete row, whatever the system's:
// two bytes of CR LF where they are asked for, with a blank row, a row
// that ends in an attribute change and an incomplete last row, which has
// none.
TEST_P(Renderer, LinesEndWithTheOutputsLineEnd)
{
	const std::string image = row("", 0x07) + row("a", 0x07) +
				  cells(std::string(79, ' ') + "b", 0x07) +
				  row("c ", 0x70) + cells("d", 0x07);
	const bool with_attributes = GetParam();
	const std::string expected =
		with_attributes
			? "\r\na\r\n" + std::string(79, ' ') +
				  "b\r\n" RESET REVERSE "c\r\n" RESET "d"
			: "\r\na\r\n" + std::string(79, ' ') + "b\r\nc\r\nd";
	for (const std::size_t chunk : {1UL, 161UL, 65536UL})
		EXPECT_EQ(render(image, with_attributes, chunk,
				 normal_attribute, "\r\n")
				  .text,
			  expected)
			<< chunk << " bytes a piece";
}

// A row's trailing blanks are cut back as far as where the row began, and
// never into what the output held before it, blanks there too: blank rows
// and rows of one character, with and without a change of attribute.
TEST_P(Renderer, BlanksBeforeTheRowStay)
{
	const char *const before = "x                ";
	const bool with_attributes = GetParam();
	for (const int attribute : {0x07, 0x70}) {
		const std::string changed =
			with_attributes && attribute != normal_attribute
				? RESET REVERSE
				: "";
		for (const char *const text : {"", "a"}) {
			EXPECT_EQ(render(row(text, attribute), with_attributes,
					 65536, normal_attribute, "\n", before)
					  .text,
				  before + changed + text + "\n")
				<< "attribute " << attribute << ", row \""
				<< text << '"';
		}
	}
}

// Only with attributes can a line be longer than an output block: a row
// whose every cell changes makes 721 bytes, and twelve of them straddle the
// blocks at many offsets. They come out whole and in order.
TEST(RendererAnsi, LinesLongerThanABlock)
{
	const Rendering rendering = render(repeated(dense_row, 12), true);
	EXPECT_EQ(rendering.text, repeated(dense_line, 12));
}

// The caller's attribute is the one in force: it decides the first
// change and receives the last one.
TEST(RendererAnsi, AttributeInForceComesAndGoesThroughTheCaller)
{
	const Rendering rendering =
		render(row("menu", 0x70) + cells("x", 0x8F), true, 65536, 0x70);
	EXPECT_EQ(rendering.text, "menu\n" RESET BLINK "x");
	EXPECT_EQ(rendering.attribute, 0x8F);
}

INSTANTIATE_TEST_SUITE_P(Modes, Renderer, testing::Values(false, true),
			 [](const testing::TestParamInfo<bool> &test) {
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

} // namespace
