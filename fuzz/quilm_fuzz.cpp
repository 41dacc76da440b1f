// libFuzzer target: any bytes, as a screen image, through the renderer in
// both modes and into both sizes of output block, a file's and a
// terminal's, checked against what must hold for every input.
//
//   cmake --preset fuzz && cmake --build --preset fuzz
//   build-fuzz/quilm_fuzz -runs=200000 -max_len=4096 CORPUS fuzz/seeds examples
//
// CORPUS, a directory of your own, receives the inputs the fuzzer finds;
// fuzz/seeds holds the end-to-end cases' fixtures worth starting from: the
// worked example row, an odd length, an incomplete row, the attribute
// table and the control characters.
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "output.h"
#include "screen.h"

namespace {

constexpr std::size_t row_bytes = 160;

[[noreturn]] void fail(const char *property)
{
	std::fprintf(stderr, "property broken: %s\n", property);
	std::abort();
}

void check(bool holds, const char *property)
{
	if (!holds)
		fail(property);
}

// Where the output goes: a file, which gets blocks of 512 bytes, or a
// terminal, which gets blocks of 64 KiB.
enum class Sink { file, terminal };

// A pseudo-terminal that passes its bytes on as they are.
struct Terminal {
	Terminal()
	{
		if (openpty(&reader, &writer, nullptr, nullptr, nullptr) != 0)
			fail("the terminal could not be made");
		termios settings{};
		tcgetattr(writer, &settings);
		cfmakeraw(&settings);
		tcsetattr(writer, TCSANOW, &settings);
	}
	int reader = -1;
	int writer = -1;
};

// Filler written before the render, lead bytes of it, so that the render
// starts where a block is nearly full.
void put_lead(Output &out, std::size_t lead)
{
	constexpr std::size_t most = ScreenRenderer::longest_line;
	static const std::string filler(most, 'f');
	for (std::size_t at = 0; at < lead; at += most) {
		const std::size_t length = std::min(most, lead - at);
		out.put(filler.c_str() + most - length);
	}
}

// Renders onto out the input handed to it at most chunk bytes at a time,
// so that cells and rows also arrive split, as from a pipe.
void render_onto(Output &out, const std::uint8_t *data, std::size_t size,
		 int mode, std::size_t chunk, std::size_t lead)
{
	put_lead(out, lead);
	int attribute = normal_attribute;
	ScreenRenderer renderer(out, &attribute, mode != 0);
	for (std::size_t at = 0; at < size; at += chunk)
		renderer.feed(data + at, std::min(chunk, size - at));
	renderer.finish();
	out.flush();
	check(!out.failed(), "output written");
}

// What the renderer writes for the input, after lead bytes of filler that
// are checked and taken off again.
std::string render(const std::uint8_t *data, std::size_t size, int mode,
		   std::size_t chunk, Sink sink = Sink::file,
		   std::size_t lead = 0)
{
	std::string rendered;
	if (sink == Sink::terminal) {
		static const Terminal terminal;
		// The output ends with a NUL, which no render holds; the
		// terminal holds far less than a block, so it is read while
		// it is written.
		std::thread reader([&] {
			char buffer[1 << 16];
			while (rendered.empty() || rendered.back() != '\0') {
				const ssize_t count = read(
					terminal.reader, buffer, sizeof buffer);
				if (count <= 0)
					fail("the terminal could not be read");
				rendered.append(
					buffer,
					static_cast<std::size_t>(count));
			}
		});
		{
			Output out(terminal.writer);
			check(out.terminal(), "a terminal's blocks");
			render_onto(out, data, size, mode, chunk, lead);
		}
		if (write(terminal.writer, "", 1) != 1)
			fail("the terminal could not be written");
		reader.join();
		rendered.pop_back();
	} else {
		static std::FILE *const file = std::tmpfile();
		if (file == nullptr || ftruncate(fileno(file), 0) != 0 ||
		    lseek(fileno(file), 0, SEEK_SET) != 0)
			fail("the output file could not be made");
		{
			Output out(fileno(file));
			render_onto(out, data, size, mode, chunk, lead);
		}
		char buffer[4096];
		ssize_t count = 0;
		for (off_t at = 0; (count = pread(fileno(file), buffer,
						  sizeof buffer, at)) > 0;
		     at += count)
			rendered.append(buffer,
					static_cast<std::size_t>(count));
	}
	check(rendered.size() >= lead &&
		      rendered.find_first_not_of('f') >= lead,
	      "the filler before the render intact");
	return rendered.substr(lead);
}

// The plain text worked out a row at a time, the obvious way.
std::string reference(const std::uint8_t *data, std::size_t size)
{
	std::string text;
	for (std::size_t start = 0; start < size; start += row_bytes) {
		const std::size_t end =
			std::min(size, start + row_bytes) & ~1UL;
		std::string line;
		for (std::size_t i = start; i < end; i += 2) {
			const int character = data[i] & 0x7F;
			line += character > ' ' && character != 0x7F
					? static_cast<char>(character)
					: ' ';
		}
		line.erase(line.find_last_not_of(' ') + 1);
		text += line;
		if (end - start == row_bytes)
			text += '\n';
	}
	return text;
}

void check_plain(const std::string &plain, std::size_t size)
{
	std::size_t line_ends = 0;
	char last = '\n';
	for (const char byte : plain) {
		check((byte >= 0x21 && byte <= 0x7E) || byte == ' ' ||
			      byte == '\n',
		      "plain text holds only 21-7E, space and LF");
		if (byte == '\n') {
			check(last != ' ', "no line ends in a space");
			++line_ends;
		}
		last = byte;
	}
	check(last != ' ', "no line ends in a space");
	check(line_ends == size / row_bytes, "one LF per complete row");
}

// Removes the attribute sequences from ANSI output and the trailing blanks
// of each line, counting the resets on the way.
std::string strip_ansi(const std::string &ansi, std::size_t *resets)
{
	static constexpr std::string_view reset = "\x1b[0m";
	static constexpr std::string_view renditions[] = {"\x1b[1m", "\x1b[5m",
							  "\x1b[7m"};
	std::string text;
	std::string_view rest = ansi;
	bool after_reset = false;
	while (!rest.empty()) {
		if (rest.front() != '\x1b') {
			if (rest.front() == '\n')
				text.erase(text.find_last_not_of(' ') + 1);
			text += rest.front();
			rest.remove_prefix(1);
			after_reset = false;
			continue;
		}
		if (rest.substr(0, reset.size()) == reset) {
			++*resets;
			after_reset = true;
			rest.remove_prefix(reset.size());
			continue;
		}
		bool known = false;
		for (const std::string_view rendition : renditions) {
			if (rest.substr(0, rendition.size()) == rendition) {
				check(after_reset,
				      "a rendition follows a reset");
				after_reset = false;
				known = true;
				rest.remove_prefix(rendition.size());
				break;
			}
		}
		check(known, "every ESC starts a sequence the program writes");
	}
	text.erase(text.find_last_not_of(' ') + 1);
	return text;
}

// How many cells have an attribute other than the one before them.
std::size_t attribute_changes(const std::uint8_t *data, std::size_t size)
{
	std::size_t changes = 0;
	int previous = normal_attribute;
	for (std::size_t i = 1; i < size; i += 2) {
		changes += data[i] != previous;
		previous = data[i];
	}
	return changes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
				      std::size_t size)
{
	const std::string plain = render(data, size, 0, 1 << 16);
	check_plain(plain, size);
	check(plain == reference(data, size), "plain text as worked out");
	check(render(data, size, 0, 1 + size % 7) == plain,
	      "cells split across reads render alike");

	const std::string ansi = render(data, size, 1, 1 << 16);
	std::size_t resets = 0;
	check(strip_ansi(ansi, &resets) == plain,
	      "ANSI text less its sequences is the plain text");
	check(resets == attribute_changes(data, size),
	      "one reset for every change of attribute");

	// The same render, starting at most 20,000 bytes short of the end of
	// an output block, crosses it in either size of block: the first two
	// bytes choose where. A file's block is at the same offset after a
	// shorter lead. A terminal's costs a pseudo-terminal 64 KiB of filler,
	// so only every sixteenth input goes there, the first among them, so
	// that an input run alone always does.
	const std::size_t short_of_end =
		size >= 2 ? (data[0] + 256U * data[1]) % 20000U : 0;
	const std::size_t lead = Output::terminal_block - 1 - short_of_end;
	check(render(data, size, 1, 1 << 16, Sink::file,
		     lead % Output::file_block) == ansi,
	      "a render across a file's block as alone");
	static unsigned inputs = 0;
	if (inputs++ % 16 == 0)
		check(render(data, size, 1, 1 << 16, Sink::terminal, lead) ==
			      ansi,
		      "a render across a terminal's block as alone");
	return 0;
}
