// The renderer and the attribute table on streams the end-to-end cases
// cannot make: input that fails part way, and every attribute value.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "attribute.h"
#include "cells.h"
#include "screen.h"

namespace {

// Output captured in memory.
class Capture {
public:
	Capture() : stream_(open_memstream(&data_, &size_)) {}
	~Capture()
	{
		std::fclose(stream_);
		std::free(data_);
	}
	Capture(const Capture &) = delete;
	Capture &operator=(const Capture &) = delete;

	std::FILE *stream() { return stream_; }
	std::string text()
	{
		std::fflush(stream_);
		return {data_, size_};
	}

private:
	char *data_ = nullptr;
	std::size_t size_ = 0;
	std::FILE *stream_;
};

// An input stream that yields its bytes a few at a time, as a pipe may,
// and then either ends or fails with EIO the way a bad sector does.
struct ScriptedSource {
	std::string bytes;
	std::size_t chunk = 4096;
	bool fails = false;
	std::size_t offset = 0;
};

ssize_t read_script(void *cookie, char *buffer, std::size_t size)
{
	auto *source = static_cast<ScriptedSource *>(cookie);
	if (source->offset == source->bytes.size()) {
		if (!source->fails)
			return 0;
		errno = EIO;
		return -1;
	}
	const std::size_t count = std::min(
		{size, source->chunk, source->bytes.size() - source->offset});
	source->bytes.copy(buffer, count, source->offset);
	source->offset += count;
	return static_cast<ssize_t>(count);
}

// What render_screen makes of a source: the text, whether it read the
// input to its end, and the attribute in force afterwards.
struct Rendering {
	std::string text;
	bool complete = false;
	int attribute = 0;
};

Rendering render(ScriptedSource source, int attribute = normal_attribute)
{
	std::FILE *in = fopencookie(&source, "rb",
				    {read_script, nullptr, nullptr, nullptr});
	if (in == nullptr)
		throw std::runtime_error("fopencookie failed");
	Capture out;
	Rendering rendering;
	rendering.complete = render_screen(in, out.stream(), &attribute);
	std::fclose(in);
	rendering.text = out.text();
	rendering.attribute = attribute;
	return rendering;
}

class Renderer : public testing::TestWithParam<int> {
protected:
	void SetUp() override { ansi_mode = GetParam(); }
	void TearDown() override { ansi_mode = 0; }
};

// What was rendered before the failure stays; the failure is returned.
TEST_P(Renderer, ReadErrorKeepsWhatCameBefore)
{
	const Rendering rendering =
		render({row("first", 0x0F) + cells("sec  ", 0x0F), 4096, true});
	EXPECT_FALSE(rendering.complete);
	EXPECT_EQ(rendering.text,
		  ansi_mode ? RESET BOLD "first\nsec" : "first\nsec");
}

// Cells split across reads, down to one byte at a time, render as they do
// from a file read in whole blocks.
TEST_P(Renderer, CellsSplitAcrossReads)
{
	const std::string image = row("ab", 0x70) + row("c", 0x0F) + "d";
	const std::string expected =
		ansi_mode ? RESET REVERSE "ab\n" RESET BOLD "c\n" : "ab\nc\n";
	for (const std::size_t chunk : {1UL, 3UL, 159UL, 161UL}) {
		const Rendering rendering = render({image, chunk});
		EXPECT_TRUE(rendering.complete);
		EXPECT_EQ(rendering.text, expected) << chunk << " bytes a read";
	}
}

// The end of the input is no failure, whatever the length.
TEST_P(Renderer, EndOfInputIsSuccess)
{
	for (const std::string &image :
	     {std::string(), row("x"), row("x") + "y"})
		EXPECT_TRUE(render({image}).complete)
			<< image.size() << " bytes";
}

// The caller's attribute is the one in force: it decides the first
// change and receives the last one.
TEST(RendererAnsi, AttributeInForceComesAndGoesThroughTheCaller)
{
	ansi_mode = 1;
	const Rendering rendering =
		render({row("menu", 0x70) + cells("x", 0x8F)}, 0x70);
	ansi_mode = 0;
	EXPECT_TRUE(rendering.complete);
	EXPECT_EQ(rendering.text, "menu\n" RESET BLINK "x");
	EXPECT_EQ(rendering.attribute, 0x8F);
}

INSTANTIATE_TEST_SUITE_P(Modes, Renderer, testing::Values(0, 1),
			 [](const testing::TestParamInfo<int> &test) {
				 return test.param ? "Ansi" : "Plain";
			 });

std::string attribute_sequences(int attribute)
{
	Capture out;
	put_attribute(attribute, out.stream());
	return out.text();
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
