// What only DOS has, QUILM.COM in DOSBox: its output the Linux build's
// with CR LF, the picture on DOSBox's own console read back from the text
// screen, the wait at a DOS console, Ctrl-C, and wildcards that quilm
// expands itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "cells.h"
#include "dosbox.h"
#include "quilm_process.h"
#include "text_screen.h"

namespace {

// DOS starts a .COM program at its first byte, on the stack it chose and
// with the flags as they come: the first instructions stop interrupts, so
// that none lands on that stack before SP is moved, and clear the
// direction flag, before anything is pushed or a string instruction runs.
TEST(StartUp, BeginsWithCliAndCld)
{
	std::ifstream program(QUILM_DOS_PROGRAM, std::ios::binary);
	std::string first(2, '\0');
	ASSERT_TRUE(program.read(first.data(), 2)) << QUILM_DOS_PROGRAM;
	EXPECT_EQ(first, "\xFA\xFC") << "not cli, cld";
}

// The name of a parameterized test: its case's own.
template <typename Case>
std::string named_by_param(const testing::TestParamInfo<Case> &info)
{
	return info.param.name;
}

// The Linux quilm on the same files, arguments and input, started as every
// POSIX run is: one still running at the time limit is ended, and says so.
Outcome run_linux(const std::vector<Fixture> &fixtures,
		  const std::vector<std::string> &args,
		  const std::string &input)
{
	const Conditions conditions{.input = input};
	const RunDirectories run(fixtures, input);
	QuilmProcess quilm(run, args, conditions);
	return quilm.finish();
}

// Images of the sizes and bytes that matter: complete rows, an incomplete
// one, an odd last byte, one over a 64 KiB segment; every byte value as a
// character, attributes that -a shows and others.
std::string random_image(unsigned seed, std::size_t size)
{
	std::mt19937 random(seed);
	const unsigned char attributes[] = {0x07, 0x0F, 0x70, 0x8F};
	std::string image;
	while (image.size() < size) {
		image += static_cast<char>(random() & 0xFF);
		const auto pick = static_cast<unsigned>(random() % 6);
		image += static_cast<char>(pick < 4 ? attributes[pick]
						    : random() & 0xFF);
	}
	image.resize(size);
	return image;
}

struct Image {
	const char *name;
	std::string bytes;
};

std::ostream &operator<<(std::ostream &stream, const Image &image)
{
	return stream << image.name;
}

const Image images[] = {
	{"menu", read_file(QUILM_SOURCE_DIR "/examples/menu.scr")},
	{"dialog", read_file(QUILM_SOURCE_DIR "/examples/dialog.scr")},
	{"dir", read_file(QUILM_SOURCE_DIR "/examples/dir.scr")},
	{"empty", ""},
	{"one_row", random_image(1, 160)},
	{"odd_length", random_image(2, 481)},
	{"incomplete_row", random_image(3, 4000 + 77 * 2)},
	{"screens", random_image(4, 8 * 4000)},
	// More than a segment holds: the image streams through its blocks.
	{"over_a_segment", random_image(5, 70001)},
};

class SameAsLinux : public testing::TestWithParam<Image> {};

// Every byte as the Linux build writes it, each LF as CR LF, the message
// for a file that does not open and the exit status too; with -a into a
// file, the start-up sequence as the Linux build writes it into a file.
TEST_P(SameAsLinux, PlainAndAnsi)
{
	const std::vector<Fixture> files = {{"IMAGE.SCR", GetParam().bytes}};
	for (const std::vector<std::string> &args :
	     {std::vector<std::string>{"IMAGE.SCR", "NO.SCR", "IMAGE.SCR"},
	      std::vector<std::string>{"-a", "IMAGE.SCR", "NO.SCR"}}) {
		SCOPED_TRACE(args[0]);
		const Outcome on_linux = run_linux(files, args, "");
		const DosOutcome dos =
			run_in_dosbox({.files = files, .args = args});
		EXPECT_EQ(dos.run.out, with_crlf(on_linux.out));
		EXPECT_EQ(dos.run.err, with_crlf(on_linux.err));
		EXPECT_EQ(dos.run.status, on_linux.status);
		EXPECT_FALSE(on_linux.timed_out);
		EXPECT_FALSE(dos.run.timed_out);
	}
}

INSTANTIATE_TEST_SUITE_P(Images, SameAsLinux, testing::ValuesIn(images),
			 named_by_param<Image>);

void expect_screen(const std::string &shown, const std::string &expected)
{
	ASSERT_EQ(shown.size(), screen_size);
	ASSERT_EQ(expected.size(), screen_size);
	for (int row = 0; row < screen_rows; ++row)
		EXPECT_EQ(screen_row(shown, row), screen_row(expected, row))
			<< "on row " << row;
}

// The picture on DOSBox's console, whose driver interprets what -a writes:
// each cell as drawn, its character without the top bit, blanks as spaces,
// in the attribute in force when it was written (bold as 0F, reverse as
// 70, blink as 87, the rest as 07), and every cell never written erased.
// DOSBox keeps line wrap on, as it knows no ESC[=7l: after a row whose last
// cell shows, the cursor is on the next row already, and that row's line
// end is left out. The x and Enter that end the wait show where the cursor
// was.
TEST(Console, PictureAsDrawn)
{
	const std::string image =
		// Box drawing and reverse video to the end of the row: the
		// blanks after "File" are never written.
		row("\xC4"
		    "File",
		    0x70) +
		// Bold, then the blanks before "x" written in normal text.
		cells("bold", 0x0F) + cells("  x", 0x07) + row("").substr(14) +
		// Blink, and a control byte as a blank.
		cells("!", 0x8F) + cells("\x01y", 0x07) + row("").substr(6) +
		// A blank written in reverse, then the last column shows.
		cells(" ", 0x70) + row(std::string(79, ' ') + "Z").substr(2) +
		row("after");
	const DosOutcome dos = run_in_dosbox({.files = {{"P.SCR", image}},
					      .args = {"-a", "P.SCR"},
					      .in = Stream::console,
					      .out = Stream::console,
					      .keys = keys_for("x\n")});
	EXPECT_FALSE(dos.run.timed_out);
	EXPECT_EQ(dos.run.status, 0);
	EXPECT_EQ(dos.run.err, "");
	const std::string blank_row = row("");
	const std::string expected =
		cells("DFile", 0x70) + row("").substr(10) +
		cells("bold", 0x0F) + cells("  x", 0x07) + row("").substr(14) +
		cells("!", 0x87) + cells(" y", 0x07) + row("").substr(6) +
		cells(" ", 0x70) + row(std::string(79, ' ') + "Z").substr(2) +
		row("after") + row("x") + repeated(blank_row, screen_rows - 6);
	expect_screen(dos.screen, expected);
}

// The wait at the end of -a, with standard input at the console, which
// gives a line once Enter ends it, or in a file.
struct Wait {
	const char *name;
	Stream in;
	std::string input;     // in a file
	std::vector<Key> keys; // typed at the console
	bool waits_on = false; // still waiting when the time is up
};

std::ostream &operator<<(std::ostream &stream, const Wait &wait)
{
	return stream << wait.name;
}

const Wait waits[] = {
	{"typed_letter_and_enter", Stream::console, "", keys_for("x\n")},
	// White space first is skipped.
	{"typed_blanks_then_a_letter", Stream::console, "",
	 keys_for(" \t\n \nx\n")},
	// Ctrl-Z ends the input, so the wait.
	{"typed_ctrl_z", Stream::console, "", {ctrl_z_key, enter_key}},
	// An empty line, or one of blanks, is no character.
	{"typed_blank_line_waits_on", Stream::console, "", keys_for(" \n\n"),
	 true},
	// The line is not there before Enter.
	{"letter_without_enter_waits_on", Stream::console, "", keys_for("x"),
	 true},
	{"redirected_letter", Stream::file, "x\r\n"},
	{"redirected_empty_input", Stream::file, ""},
	// Blanks and line ends only: the end of the input ends the wait.
	{"redirected_blanks_to_the_end", Stream::file, " \t\r\n\r\n\x0b\x0c"},
	{"redirected_ctrl_z_after_blanks", Stream::file, "\r\n \x1a"},
};

class WaitTest : public testing::TestWithParam<Wait> {};

TEST_P(WaitTest, EndsOrWaitsOn)
{
	const Wait &wait = GetParam();
	const DosOutcome dos = run_in_dosbox(
		{.files = {{"S.SCR", row("hi")}},
		 .args = {"-a", "S.SCR"},
		 .input = wait.input,
		 .in = wait.in,
		 .keys = wait.keys,
		 .time_limit = std::chrono::seconds(wait.waits_on ? 4 : 20)});
	EXPECT_EQ(dos.run.timed_out, wait.waits_on);
	if (!wait.waits_on) {
		EXPECT_EQ(dos.run.out, with_crlf(START "hi\n" RESET));
		EXPECT_EQ(dos.run.status, 0);
	}
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitTest, testing::ValuesIn(waits),
			 named_by_param<Wait>);

// On the console -a writes what it writes into a file, the 14-byte
// start-up sequence included, since a DOS ANSI driver knows ESC[=7l; and
// the picture shows as the image is read: what one block of the image
// gives is on the console before the next block is read. Each row here
// gives three bytes, so that a block gives less than a file's block of
// output.
TEST(Console, WrittenAsTheImageIsRead)
{
	const std::string image = repeated(row("r"), 300);
	const DosOutcome dos = run_in_dosbox({.files = {{"R.SCR", image}},
					      .args = {"-a", "R.SCR"},
					      .out = Stream::console,
					      .log_calls = true});
	EXPECT_EQ(dos.run.status, 0);
	std::string shown;
	bool written_since_read = true;
	int image_reads = 0;
	for (const Call &call : dos.calls) {
		if (call.kind == 'W' && call.handle == 1) {
			shown += call.bytes;
			written_since_read = true;
		}
		// The images' handles come after the standard ones.
		if (call.kind == 'R' && call.handle > 2) {
			EXPECT_TRUE(written_since_read)
				<< "read " << image_reads
				<< " of the image came before the console "
				   "showed what the one before it gave";
			written_since_read = false;
			++image_reads;
		}
	}
	EXPECT_GT(image_reads, 2) << "the image was read in fewer blocks";
	// The last row's line end, on the console's bottom row, would
	// scroll the picture it waits on.
	EXPECT_EQ(shown, with_crlf(START + repeated("r\n", 299) + "r" + RESET));
}

// The sizes of quilm's writes on standard output.
std::vector<std::size_t> output_writes(const DosOutcome &dos)
{
	std::vector<std::size_t> sizes;
	for (const Call &call : dos.calls)
		if (call.kind == 'W' && call.handle == 1)
			sizes.push_back(call.count);
	return sizes;
}

// NUL is a character device, but no console: it gets its output in the
// blocks a file gets, not a block of the picture at a time.
TEST(Devices, NulIsNoConsole)
{
	const DosRun into_a_file = {
		.files = {{"R.SCR", repeated(row("r"), 300)}},
		.args = {"-a", "R.SCR"},
		.log_calls = true};
	DosRun into_nul = into_a_file;
	into_nul.out = Stream::null_device;
	const DosOutcome file = run_in_dosbox(into_a_file);
	const DosOutcome nul = run_in_dosbox(into_nul);
	EXPECT_EQ(nul.run.status, 0);
	EXPECT_EQ(nul.run.out, "");
	EXPECT_EQ(output_writes(nul), output_writes(file));
}

// A file gets blocks of exactly 512 bytes, CR LFs and all, as DOS's C
// libraries write one, and the rest at the end or before a message: each
// copy of this image is 300 lines of "r" and CR LF, 900 bytes.
TEST(Files, GetWholeBlocks)
{
	const std::vector<Fixture> files = {{"R.SCR", repeated(row("r"), 300)}};
	const DosOutcome once = run_in_dosbox(
		{.files = files, .args = {"R.SCR"}, .log_calls = true});
	EXPECT_EQ(output_writes(once), (std::vector<std::size_t>{512, 388}));
	const DosOutcome twice =
		run_in_dosbox({.files = files,
			       .args = {"R.SCR", "NO.SCR", "R.SCR"},
			       .log_calls = true});
	EXPECT_EQ(output_writes(twice),
		  (std::vector<std::size_t>{512, 388, 512, 388}));
	EXPECT_EQ(twice.run.out, with_crlf(repeated("r\n", 600)));
	EXPECT_EQ(twice.run.err, "Can't open NO.SCR\r\n");
}

// The console takes a terminal block of the picture in one write, as a
// file takes 512 bytes: rows that change attribute at every cell give far
// more than a block from each block of the image (60 rows, two reads),
// and only the end of each read and the reset write less than a block.
// Each row's last cell is a blank in normal text, so that no row fills the
// console's width and none ends in a rendition, either of which would end
// a write there (PictureAtTheWait).
TEST(Console, OneWritePerTerminalBlock)
{
	constexpr std::size_t terminal_block = 4096; // src/dos/build.cmake
	const std::string dense_row_79 =
		dense_row.substr(0, dense_row.size() - 2) + cells(" ", 0x07);
	const std::string dense_line_79 =
		dense_line.substr(0, dense_line.size() - sizeof REVERSE - 1) +
		"\n";
	const DosOutcome dos =
		run_in_dosbox({.files = {{"D.SCR", repeated(dense_row_79, 60)}},
			       .args = {"-a", "D.SCR"},
			       .out = Stream::console,
			       .log_calls = true});
	EXPECT_EQ(dos.run.status, 0);
	const std::vector<std::size_t> writes = output_writes(dos);
	std::size_t total = 0;
	for (const std::size_t size : writes) {
		EXPECT_LE(size, terminal_block);
		total += size;
	}
	// All but the last row's line end, on the bottom row.
	EXPECT_EQ(
		total,
		with_crlf(START + repeated(dense_line_79, 60) + RESET).size() -
			2);
	EXPECT_LE(writes.size(), total / terminal_block + 3)
		<< "more writes than the blocks, the two reads and the reset";
}

// Whether a handle is the console is asked of DOS at the start, not at
// every write: a picture on the console and an image into a file each take
// many writes, and the IOCTLs stay a few.
TEST(Console, AskedAboutOnceNotAtEveryWrite)
{
	const std::vector<Fixture> files = {{"D.SCR", repeated(dense_row, 60)}};
	for (const Stream out : {Stream::console, Stream::file}) {
		const DosOutcome dos = run_in_dosbox({.files = files,
						      .args = {"-a", "D.SCR"},
						      .out = out,
						      .log_calls = true});
		EXPECT_EQ(dos.run.status, 0);
		std::size_t ioctls = 0;
		for (const Call &call : dos.calls)
			ioctls += call.kind == 'I' ? 1 : 0;
		EXPECT_GE(output_writes(dos).size(), 10U);
		EXPECT_LE(ioctls, 3U) << "standard output asked about at "
					 "every write";
	}
}

// A message on the console lands where it happens, after the start-up
// sequence, whose erase would wipe it, and between the files' text.
TEST(Console, MessagesWhereTheyHappen)
{
	const DosOutcome dos = run_in_dosbox(
		{.files = {{"A.SCR", row("first")}, {"B.SCR", row("second")}},
		 .args = {"-a", "NO.SCR", "A.SCR", "NOT.SCR", "B.SCR"},
		 .in = Stream::console,
		 .out = Stream::console,
		 .err = Stream::console,
		 .keys = keys_for("x\n")});
	EXPECT_EQ(dos.run.status, 1);
	expect_screen(dos.screen, row("Can't open NO.SCR") + row("first") +
					  row("Can't open NOT.SCR") +
					  row("second") + row("x") +
					  repeated(row(""), screen_rows - 5));
}

// Where the marker shows on the screen, or npos when it does not once.
std::size_t marker_cell(const std::string &screen, char marker)
{
	std::size_t found = std::string::npos;
	for (std::size_t cell = 0; cell + 1 < screen.size(); cell += 2) {
		if (screen[cell] != marker)
			continue;
		if (found != std::string::npos)
			return std::string::npos;
		found = cell;
	}
	return found;
}

// Ctrl-C during a picture in reverse video, where DOS calls int 23h: the
// run ends, and the console is left in normal text, as the marker written
// after it shows. Each row ends in reverse video, so each line end ends a
// write, and the third write to the console comes while reverse video is
// in force; a Ctrl-C typed before quilm starts is found before the first
// write, when nothing of the picture shows yet. Each row starts with a
// blank in normal text, where the marker lands at the start of the line:
// in normal text DOSBox 0.74's driver keeps the attribute of the cell it
// writes over.
TEST(Console, CtrlCLeavesNormalText)
{
	const std::string image = repeated(
		cells(" ", 0x07) + row("reverse", 0x70).substr(2), 1250);
	const DosOutcome dos =
		run_in_dosbox({.files = {{"R.SCR", image}},
			       .args = {"-a", "R.SCR"},
			       .in = Stream::console,
			       .out = Stream::console,
			       .break_before_write = 3,
			       .marker = "#",
			       .time_limit = std::chrono::seconds(20)});
	EXPECT_TRUE(dos.break_typed) << "fewer than three writes";
	EXPECT_FALSE(dos.run.timed_out) << "Ctrl-C did not end the run";
	// Ended as DOS ends any program on Ctrl-C.
	EXPECT_EQ(dos.run.signal, SIGINT);
	const std::size_t marker = marker_cell(dos.screen, '#');
	ASSERT_NE(marker, std::string::npos);
	EXPECT_EQ(static_cast<int>(dos.screen[marker + 1]), 0x07);
}

// A name in a message on the console: control bytes as ?, so that none
// drives the console, and the code page's letters (80-FF) as they are.
// Into a file the name goes exactly as it came.
TEST(Console, NameInAMessage)
{
	const std::string name = "\x01\x1b[7m\x9a\xe1.SCR";
	const std::string shown = "Can't open ??[7m\x9a\xe1.SCR";
	const DosOutcome console =
		run_in_dosbox({.args = {name}, .err = Stream::console});
	EXPECT_EQ(console.run.status, 1);
	bool found = false;
	for (int row = 0; row < screen_rows && !found; ++row) {
		const std::string text = row_characters(console.screen, row);
		const std::string attributes =
			row_attributes(console.screen, row);
		if (text.rfind("Can't open ", 0) != 0)
			continue;
		found = true;
		EXPECT_EQ(text.substr(0, shown.size()), shown);
		EXPECT_EQ(attributes.substr(0, shown.size()),
			  std::string(shown.size(), '\x07'));
	}
	EXPECT_TRUE(found) << "no message on the screen";

	const DosOutcome file = run_in_dosbox({.args = {name}});
	EXPECT_EQ(file.run.err, "Can't open " + name + "\r\n");
}

// Wildcards, which DOS leaves to the program: normal files only, in the
// order DOS's own DIR lists the folder, the drive and folder of the pattern
// kept in every name. Each image shows its own name as DOS spells it.
const std::vector<Fixture> folder = [] {
	std::vector<Fixture> files;
	// Made out of name order, so that an order of quilm's own shows.
	for (const char *name :
	     {"B.SCR", "AB.SCR", "C.TXT", "A.SCR", "DIR.SCR\\IN.SCR",
	      "SUB\\Z.SCR", "SUB\\Y.SCR", "SUB\\AB.SCR"}) {
		std::string host = name;
		std::replace(host.begin(), host.end(), '\\', '/');
		files.push_back({host, row(name)});
	}
	return files;
}();

struct Pattern {
	const char *name;
	std::string pattern;
	std::string folder; // where its matches are, as C:\ sees it
};

std::ostream &operator<<(std::ostream &stream, const Pattern &pattern)
{
	return stream << pattern.name;
}

const Pattern patterns[] = {
	// A folder named like an image is no match.
	{"star", "*.SCR", ""},
	{"question_mark", "?.SCR", ""},
	{"in_a_folder", "SUB\\*.SCR", "SUB\\"},
	// Letters in either case, as DOS names have one.
	{"lower_case", "sub\\?.scr", "SUB\\"},
	{"with_the_drive", "C:*.SCR", ""},
	{"with_drive_and_folder", "C:\\SUB\\A*.*", "SUB\\"},
};

class Wildcards : public testing::TestWithParam<Pattern> {};

TEST_P(Wildcards, InTheOrderDirListsThem)
{
	const Pattern &pattern = GetParam();
	const DosOutcome dir =
		run_in_dosbox({.program = "Z:\\COMMAND.COM",
			       .files = folder,
			       .args = {"/C", "DIR", "/B", pattern.pattern}});
	ASSERT_FALSE(dir.run.timed_out);
	std::istringstream listed(dir.run.out);
	std::string expected;
	std::string name;
	while (std::getline(listed, name)) {
		if (!name.empty() && name.back() == '\r')
			name.pop_back();
		// DIR lists folders too.
		if (name.empty() || name == "DIR.SCR")
			continue;
		expected += pattern.folder + name + "\r\n";
	}
	ASSERT_NE(expected, "") << "DIR listed nothing";

	const DosOutcome quilm =
		run_in_dosbox({.files = folder, .args = {pattern.pattern}});
	EXPECT_EQ(quilm.run.out, expected);
	EXPECT_EQ(quilm.run.err, "");
	EXPECT_EQ(quilm.run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Patterns, Wildcards, testing::ValuesIn(patterns),
			 named_by_param<Pattern>);

// A read that fails, as on a bad disk, is reported for its image, which
// shows no more; the run goes on with the next image and ends in failure.
TEST(Images, ReadError)
{
	const DosOutcome dos = run_in_dosbox(
		{.files = {{"A.SCR", row("a")}, {"B.SCR", row("b")}},
		 .args = {"A.SCR", "B.SCR"},
		 .unreadable_image = 1});
	EXPECT_EQ(dos.run.out, "b\r\n");
	EXPECT_EQ(dos.run.err, "Can't read A.SCR\r\n");
	EXPECT_EQ(dos.run.status, 1);
}

// Every image is closed once read: a DOS program has 20 handles, and a
// command line names more images than that.
TEST(Handles, ClosedOnceRead)
{
	const std::vector<std::string> args(dos_tail_limit / 2, "A");
	const DosOutcome dos =
		run_in_dosbox({.files = {{"A", row("hi")}}, .args = args});
	EXPECT_EQ(dos.run.out,
		  repeated("hi\r\n", static_cast<int>(args.size())));
	EXPECT_EQ(dos.run.err, "");
	EXPECT_EQ(dos.run.status, 0);
}

// A pattern that matches nothing stays as it is, and is reported; the
// others go on.
TEST(Wildcards, PatternMatchingNothing)
{
	const DosOutcome dos = run_in_dosbox(
		{.files = folder, .args = {"*.NON", "SUB\\Z.*", "X?.SCR"}});
	EXPECT_EQ(dos.run.out, "SUB\\Z.SCR\r\n");
	EXPECT_EQ(dos.run.err, "Can't open *.NON\r\nCan't open X?.SCR\r\n");
	EXPECT_EQ(dos.run.status, 1);
}

// Every row of an image once on the console, whatever its driver makes of
// ESC[=7l: rows that fill all 80 columns, each in reverse, bold and
// normal text, its last cell a letter in normal text. On the 25-row screen
// the line end of the image's 25th row, or the wrap of the console that
// keeps it on, scrolls the first row off. One flush writes some 2 KiB to
// the console, so that a console write cut at 1 KiB loses rows.
std::string full_row(int number)
{
	std::string text = "Row " + std::to_string(number) + " ";
	while (text.size() < row_cells)
		text += static_cast<char>('a' + (number + text.size()) % 26);
	return cells(text.substr(0, 10), 0x70) +
	       cells(text.substr(10, 10), 0x0F) + cells(text.substr(20), 0x07);
}

// The text of full_row(number), as it goes to the console.
std::string full_line(int number)
{
	const std::string cells = full_row(number);
	std::string text;
	for (std::size_t cell = 0; cell < cells.size(); cell += 2)
		text += cells[cell];
	return text;
}

std::string full_rows(int count)
{
	std::string image;
	for (int number = 1; number <= count; ++number)
		image += full_row(number);
	return image;
}

// The screen of a run that put image rows first to last at its top, and
// left the rest blank; plain text shows every cell in 07.
std::string screen_of_rows(int first, int last, bool in_colour)
{
	std::string screen;
	for (int number = first; number <= last; ++number) {
		std::string shown = full_row(number);
		if (!in_colour)
			for (std::size_t cell = 1; cell < shown.size();
			     cell += 2)
				shown[cell] = 0x07;
		screen += shown;
	}
	while (screen.size() < screen_size)
		screen += row("");
	return screen;
}

struct FullRows {
	const char *name;
	int rows;
	bool ansi;
	int first_shown; // the image's row at the top of the screen
};

std::ostream &operator<<(std::ostream &stream, const FullRows &rows)
{
	return stream << rows.name;
}

const FullRows full_row_images[] = {
	{"rows_23", 23, false, 1},
	{"rows_25", 25, false, 2},
	{"rows_23_ansi", 23, true, 1},
	{"rows_25_ansi", 25, true, 1},
};

class EveryRowOnce : public testing::TestWithParam<FullRows> {};

// Plain text as the run leaves the screen; -a as it shows while quilm
// waits.
TEST_P(EveryRowOnce, OnTheConsole)
{
	const FullRows &image = GetParam();
	DosRun run = {.files = {{"F.SCR", full_rows(image.rows)}},
		      .args = {"F.SCR"},
		      .in = Stream::console,
		      .out = Stream::console,
		      .keys = keys_for("x\n")};
	if (image.ansi)
		run.args.insert(run.args.begin(), "-a");
	const DosOutcome dos = run_in_dosbox(run);
	EXPECT_FALSE(dos.run.timed_out);
	EXPECT_EQ(dos.run.status, 0);
	EXPECT_EQ(dos.run.err, "");
	expect_screen(
		image.ansi ? dos.screen_at_wait : dos.screen,
		screen_of_rows(image.first_shown, image.rows, image.ansi));
}

INSTANTIATE_TEST_SUITE_P(Images, EveryRowOnce,
			 testing::ValuesIn(full_row_images),
			 named_by_param<FullRows>);

// The samples as README.TXT shows them, plain and with -a: each screen
// row, as the run leaves it or while quilm waits, holds the text of one
// image row as the Linux build writes it. Once the run has ended, the
// line end of the 25th row has scrolled the first off; while quilm waits
// on the picture, every row is in its place.
class SamplesOnTheConsole
    : public testing::TestWithParam<std::tuple<Image, bool>> {};

TEST_P(SamplesOnTheConsole, EveryRowOnce)
{
	const auto &[image, ansi] = GetParam();
	const std::vector<Fixture> files = {{"S.SCR", image.bytes}};
	std::vector<std::string> args = {"S.SCR"};
	std::vector<std::string> lines;
	std::istringstream text(run_linux(files, args, "").out);
	for (std::string line; std::getline(text, line);)
		lines.push_back(line);
	ASSERT_EQ(lines.size(), 25u);
	if (ansi)
		args.insert(args.begin(), "-a");
	const DosOutcome dos = run_in_dosbox({.files = files,
					      .args = args,
					      .in = Stream::console,
					      .out = Stream::console,
					      .keys = keys_for("x\n")});
	EXPECT_EQ(dos.run.status, 0);
	const std::string &screen = ansi ? dos.screen_at_wait : dos.screen;
	ASSERT_EQ(screen.size(), screen_size);
	for (int row = 0; row < screen_rows; ++row) {
		std::string shown = row_characters(screen, row);
		shown.erase(shown.find_last_not_of(' ') + 1);
		const std::size_t line =
			static_cast<std::size_t>(row) + (ansi ? 0 : 1);
		EXPECT_EQ(shown, line < lines.size() ? lines[line] : "")
			<< "on row " << row;
	}
}

INSTANTIATE_TEST_SUITE_P(
	Samples, SamplesOnTheConsole,
	testing::Combine(testing::Values(images[0], images[1], images[2]),
			 testing::Bool()),
	[](const testing::TestParamInfo<std::tuple<Image, bool>> &sample) {
		return std::string(std::get<0>(sample.param).name) +
		       (std::get<1>(sample.param) ? "_ansi" : "_plain");
	});

// A row that fills the width, split between two writes one byte before
// its line end: the cursor is asked once that byte is on the console, not
// before, when the cursor is still in the last column. Plain text goes to
// the console in blocks of 4 KiB, and a first line of 79 bytes puts the
// first block's end there in the 50th line (81 + 48 * 82 + 79 bytes).
TEST(EveryRowOnce, RowSplitOneByteBeforeItsLineEnd)
{
	constexpr int rows = 60;
	const std::string first = std::string(79, 'f');
	const std::string image = cells(first, 0x07) + cells(" ", 0x07) +
				  full_rows(rows).substr(160);
	const DosOutcome dos = run_in_dosbox({.files = {{"F.SCR", image}},
					      .args = {"F.SCR"},
					      .out = Stream::console,
					      .log_calls = true});
	EXPECT_EQ(dos.run.status, 0);
	const std::string fiftieth = full_line(50);
	bool split = false;
	for (std::size_t at = 0; at + 1 < dos.calls.size(); ++at)
		split |= dos.calls[at].bytes == fiftieth.substr(0, 79) &&
			 dos.calls[at + 1].bytes == fiftieth.substr(79);
	EXPECT_TRUE(split) << "no write ended one byte before the line end";
	expect_screen(dos.screen,
		      screen_of_rows(rows - screen_rows + 2, rows, false));
}

// Whether standard output is the console and whether standard error is
// are two answers, whichever is asked first: with the one on the console
// and the other in a file, the file keeps the line end of every row that
// fills the width, an image's or a message's.
TEST(EveryRowOnce, OneHandleOnTheConsoleTheOtherInAFile)
{
	const std::vector<Fixture> files = {{"F.SCR", full_rows(3)}};
	const std::vector<std::string> args = {"NO.SCR", "F.SCR"};
	const DosOutcome output_in_a_file = run_in_dosbox(
		{.files = files, .args = args, .err = Stream::console});
	EXPECT_EQ(output_in_a_file.run.out,
		  with_crlf(run_linux(files, args, "").out));
	EXPECT_EQ(output_in_a_file.run.status, 1);

	const std::string name(row_cells - std::strlen("Can't open "), 'N');
	const DosOutcome errors_in_a_file =
		run_in_dosbox({.files = files,
			       .args = {"F.SCR", name},
			       .out = Stream::console});
	EXPECT_EQ(errors_in_a_file.run.err, "Can't open " + name + "\r\n");
	EXPECT_EQ(errors_in_a_file.run.status, 1);
}

// A console that does not wrap keeps every line end, and its next row
// starts at column 0 (text_test.cpp); DOSBox cannot show it.
TEST(EveryRowOnce, ConsoleWithoutWrap)
{
	GTEST_SKIP() << "DOSBox 0.74 and DOSBox-X keep line wrap on whatever "
			"ESC[=7l asks; a DOS whose ANSI driver turns it off "
			"(MS-DOS's ANSI.SYS) would show every line end of "
			"rows that fill the width kept, each row once";
}

// The attribute DOSBox's drivers draw -a's renditions in: bold 0F,
// reverse video 70, blink (8F) as 87, every other attribute normal text.
int drawn_attribute(int attribute)
{
	if (attribute == 0x0F || attribute == 0x70)
		return attribute;
	return attribute == 0x8F ? 0x87 : 0x07;
}

// The screen at the wait for images shown one after another: each complete
// row as the console draws it, the last 25 from the top, the rest blank. A
// row is drawn as far as -a writes it, to its last visible character or
// its last change of attribute, each cell in the attribute in force then,
// which carries over from row to row; the cells after it, never written,
// are blank in normal text, as the erase and every line scrolled in leave
// them.
std::string screen_at_wait(const std::vector<std::string> &files)
{
	std::vector<std::string> rows;
	int in_force = 0x07;
	for (const std::string &image : files) {
		for (std::size_t at = 0; at + 2 * row_cells <= image.size();
		     at += 2 * row_cells) {
			std::string drawn = row("");
			std::size_t end = 0;
			for (std::size_t column = 0; column < row_cells;
			     ++column) {
				const auto attribute =
					static_cast<unsigned char>(
						image[at + 2 * column + 1]);
				if (attribute != in_force) {
					in_force = attribute;
					end = column;
				}
				const int character =
					image[at + 2 * column] & 0x7F;
				if (character > ' ' && character != 0x7F) {
					drawn[2 * column] =
						static_cast<char>(character);
					end = column + 1;
				}
				drawn[2 * column + 1] = static_cast<char>(
					drawn_attribute(in_force));
			}
			for (std::size_t column = end; column < row_cells;
			     ++column)
				drawn[2 * column + 1] = 0x07;
			rows.push_back(drawn);
		}
	}
	std::string screen;
	const std::size_t first =
		rows.size() > screen_rows ? rows.size() - screen_rows : 0;
	for (std::size_t number = first; number < rows.size(); ++number)
		screen += rows[number];
	while (screen.size() < screen_size)
		screen += row("");
	return screen;
}

// Rows that fill all 80 columns (full_row), their last cells in attribute.
std::string full_rows_ending_in(int count, int attribute)
{
	std::string image;
	for (int number = 1; number <= count; ++number) {
		std::string shown = full_row(number);
		shown.back() = static_cast<char>(attribute);
		image += shown;
	}
	return image;
}

struct Picture {
	const char *name;
	std::vector<std::string> images; // each a file, shown in this order
};

std::ostream &operator<<(std::ostream &stream, const Picture &picture)
{
	return stream << picture.name;
}

const Picture pictures[] = {
	{"menu", {images[0].bytes}},
	{"dialog", {images[1].bytes}},
	{"dir", {images[2].bytes}},
	// The last cell of the picture is its bottom row's 80th: it goes on
	// the screen without the cursor moving on, in the attribute in force.
	{"full_rows", {full_rows(25)}},
	{"full_rows_ending_in_bold", {full_rows_ending_in(25, 0x0F)}},
	{"full_rows_ending_in_reverse", {full_rows_ending_in(25, 0x70)}},
	{"full_rows_ending_in_blink", {full_rows_ending_in(25, 0x8F)}},
	{"full_rows_ending_in_colour", {full_rows_ending_in(25, 0x1F)}},
	// Another file after it: the line end held back comes and scrolls,
	// in reverse video, and the line scrolled in is in normal text.
	{"full_rows_then_another_file",
	 {full_rows_ending_in(25, 0x70), row("next")}},
	// More rows than the screen, every one ending in reverse video on the
	// bottom row.
	{"longer_than_the_screen", {full_rows_ending_in(30, 0x70)}},
};

class PictureAtTheWait : public testing::TestWithParam<Picture> {};

// With -a on the console, the text screen at quilm's first read of
// standard input holds the picture's last 25 rows, every cell in its
// place and attribute; x and Enter then end the run.
TEST_P(PictureAtTheWait, CellByCell)
{
	DosRun run = {.args = {"-a"},
		      .in = Stream::console,
		      .out = Stream::console,
		      .keys = keys_for("x\n")};
	for (const std::string &image : GetParam().images) {
		std::string name = "P1.SCR";
		name[1] = static_cast<char>(name[1] + run.files.size());
		run.files.push_back({name, image});
		run.args.push_back(name);
	}
	const DosOutcome dos = run_in_dosbox(run);
	EXPECT_FALSE(dos.run.timed_out);
	EXPECT_EQ(dos.run.status, 0);
	EXPECT_EQ(dos.run.err, "");
	expect_screen(dos.screen_at_wait, screen_at_wait(GetParam().images));
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureAtTheWait,
			 testing::ValuesIn(pictures), named_by_param<Picture>);

// Into a file and into NUL the same image keeps every line end.
TEST(EveryRowOnce, FilesAndNulKeepEveryLineEnd)
{
	const std::vector<Fixture> files = {{"F.SCR", full_rows(25)}};
	const Outcome on_linux = run_linux(files, {"-a", "F.SCR"}, "");
	const DosOutcome file = run_in_dosbox(
		{.files = files, .args = {"-a", "F.SCR"}, .log_calls = true});
	EXPECT_EQ(file.run.out, with_crlf(on_linux.out));
	DosRun into_nul = {.files = files,
			   .args = {"-a", "F.SCR"},
			   .out = Stream::null_device,
			   .log_calls = true};
	const DosOutcome nul = run_in_dosbox(into_nul);
	std::string written;
	for (const Call &call : nul.calls)
		if (call.kind == 'W' && call.handle == 1)
			written += call.bytes;
	EXPECT_EQ(written, with_crlf(on_linux.out));
}

// The console is written in a block of its own: a picture of more than a
// file's 512 bytes, rendered from one block of the image, goes out in one
// write. No row here fills the width.
TEST(Console, WrittenInItsOwnBlock)
{
	const std::string image = repeated(row(std::string(40, 'c')), 20);
	const DosOutcome dos = run_in_dosbox({.files = {{"C.SCR", image}},
					      .args = {"C.SCR"},
					      .out = Stream::console,
					      .log_calls = true});
	EXPECT_EQ(output_writes(dos),
		  (std::vector<std::size_t>{20 * (40 + 2)}));
}

// A flush of more than 1 KiB to the console shows whole.
TEST(Console, FlushOverAKibShowsWhole)
{
	const std::string image = repeated(row(std::string(40, 'c')), 30);
	const DosOutcome dos = run_in_dosbox({.files = {{"C.SCR", image}},
					      .args = {"C.SCR"},
					      .out = Stream::console});
	EXPECT_EQ(dos.run.status, 0);
	expect_screen(dos.screen,
		      repeated(row(std::string(40, 'c')), screen_rows - 1) +
			      row(""));
}

// The memory DOS starts QUILM.COM in, and the end of its data and stack
// in it, from the link's map.
constexpr int paragraph = 16;

int stack_floor()
{
	std::ifstream map(QUILM_DOS_MAP);
	std::string line;
	while (std::getline(map, line)) {
		const std::size_t name = line.find("stack_floor =");
		if (name == std::string::npos)
			continue;
		return std::stoi(line.substr(0, name), nullptr, 16);
	}
	throw std::runtime_error("no stack_floor in " QUILM_DOS_MAP);
}

// The fewest paragraphs that hold the data and the stack.
int floor_paragraphs()
{
	return (stack_floor() + paragraph - 1) / paragraph;
}

// The calls of a run as a test shows them: a write as W, its handle and
// its bytes; any other as its kind, its handle or function and its count
// or AX, in hex.
std::vector<std::string> described(const std::vector<Call> &calls)
{
	std::vector<std::string> shown;
	for (const Call &call : calls) {
		char text[32];
		if (call.kind == 'W')
			std::snprintf(text, sizeof text, "W%d ", call.handle);
		else
			std::snprintf(text, sizeof text, "%c%X %zX", call.kind,
				      static_cast<unsigned>(call.handle),
				      call.count);
		shown.push_back(text + call.bytes);
	}
	return shown;
}

// The memory is checked before anything is pushed and before DOS is asked
// for anything: the block DOS gives, whatever SP it sets, holds quilm's
// stack, data and heap. Too small a block is a message and status 1, never
// a write above it or a hang.
enum class Verdict : std::uint8_t {
	shows,       // the image as the Linux build shows it
	out_of_heap, // the message, once the heap cannot hold the list
	too_small,   // the message, the only call before the exit
};

struct Block {
	const char *name;
	int paragraphs; // 0: from floor_paragraphs(), plus extra
	int extra;
	Verdict verdict;
};

std::ostream &operator<<(std::ostream &stream, const Block &block)
{
	return stream << block.name;
}

const Block blocks[] = {
	{"a_whole_segment", 4096, 0, Verdict::shows},
	// Just under 64 KiB, where SP at FFFEh is past the block's end.
	{"a_paragraph_under_a_segment", 4095, 0, Verdict::shows},
	{"just_under_a_segment", 4087, 0, Verdict::shows},
	{"3000_paragraphs", 3000, 0, Verdict::shows},
	{"2000_paragraphs", 2000, 0, Verdict::shows},
	{"1000_paragraphs", 1000, 0, Verdict::too_small},
	// Room for the data and the stack, and the heap's 16 bytes for the
	// list of three names: more than the block's rounding to paragraphs
	// can leave past the stack, whatever the program's size.
	{"smallest", 0, 1, Verdict::shows},
	// Room for the data and the stack, none for the list.
	{"no_room_for_the_heap", 0, 0, Verdict::out_of_heap},
	{"one_paragraph_short", 0, -1, Verdict::too_small},
};

class Memory : public testing::TestWithParam<Block> {};

TEST_P(Memory, BlockOfItsOwn)
{
	const Block &block = GetParam();
	const int paragraphs = block.paragraphs != 0
				       ? block.paragraphs
				       : floor_paragraphs() + block.extra;
	const std::vector<Fixture> files = {
		{"MENU.SCR", read_file(QUILM_SOURCE_DIR "/examples/menu.scr")}};
	const std::vector<std::string> args(3, "MENU.SCR");
	const DosOutcome dos = run_in_dosbox({.files = files,
					      .args = args,
					      .block_paragraphs = paragraphs,
					      .log_calls = true});
	ASSERT_FALSE(dos.run.timed_out);
	EXPECT_EQ(dos.block_paragraphs, paragraphs);
	EXPECT_FALSE(dos.wrote_above_its_block);
	if (block.verdict == Verdict::shows) {
		EXPECT_EQ(dos.run.out,
			  with_crlf(run_linux(files, args, "").out));
		EXPECT_EQ(dos.run.err, "");
		EXPECT_EQ(dos.run.status, 0);
		return;
	}
	EXPECT_EQ(dos.run.out, "");
	EXPECT_EQ(dos.run.err, "Not enough memory\r\n");
	EXPECT_EQ(dos.run.status, 1);
	if (block.verdict == Verdict::too_small) {
		EXPECT_EQ(described(dos.calls),
			  (std::vector<std::string>{"W2 Not enough memory\r\n",
						    "C4C 4C01"}));
		// Written from the top of the block, nothing pushed yet.
		EXPECT_EQ(dos.sp_at_first_call,
			  static_cast<unsigned>(paragraphs * paragraph));
	}
}

INSTANTIATE_TEST_SUITE_P(Blocks, Memory, testing::ValuesIn(blocks),
			 named_by_param<Block>);

// SP goes to the top of the block, FFFEh in a block of a segment or more,
// whatever DOS set it to (FFFEh): quilm's first call to DOS finds SP as
// far below that top in each block as in one well under a segment, where
// DOS's FFFEh lies far above the block's end.
TEST(Memory, StackAtTheTopOfTheBlock)
{
	const auto first_call_sp = [](int paragraphs) {
		const DosOutcome dos =
			run_in_dosbox({.files = {{"A.SCR", row("a")}},
				       .args = {"A.SCR"},
				       .block_paragraphs = paragraphs});
		EXPECT_EQ(dos.run.out, "a\r\n") << paragraphs;
		EXPECT_FALSE(dos.wrote_above_its_block) << paragraphs;
		return dos.sp_at_first_call;
	};
	constexpr int well_under = 2000;
	const unsigned depth =
		well_under * paragraph - first_call_sp(well_under);
	ASSERT_LT(depth, 2048U) << "deeper than the stack's room";
	for (const auto &[paragraphs, top] :
	     std::vector<std::pair<int, unsigned>>{{4095, 0xFFF0},
						   {4096, 0xFFFE}})
		EXPECT_EQ(first_call_sp(paragraphs) + depth, top)
			<< "in " << paragraphs << " paragraphs";
}

// A request that fits the heap to the byte is given: in a block of the
// floor and a paragraph, the list of as many names as the heap holds, a
// pointer each and a null pointer at its end, shows them all; a name more
// is the message.
TEST(Memory, HeapFilledToTheByte)
{
	const int paragraphs = floor_paragraphs() + 1;
	// Between the data and the stack's room below the block's top.
	const int heap = paragraphs * paragraph - stack_floor();
	ASSERT_EQ(heap % 4, 0) << "the heap does not start at a pointer's "
				  "alignment, so nothing fits it exactly";
	const int fit = heap / 4 - 1;
	ASSERT_GT(fit, 0);
	for (const int names : {fit, fit + 1}) {
		SCOPED_TRACE(names);
		const DosOutcome dos = run_in_dosbox(
			{.files = {{"A", row("a")}},
			 .args = std::vector<std::string>(
				 static_cast<std::size_t>(names), "A"),
			 .block_paragraphs = paragraphs});
		ASSERT_FALSE(dos.run.timed_out);
		EXPECT_FALSE(dos.wrote_above_its_block);
		if (names == fit) {
			EXPECT_EQ(dos.run.out, repeated("a\r\n", names));
			EXPECT_EQ(dos.run.err, "");
			EXPECT_EQ(dos.run.status, 0);
		} else {
			EXPECT_EQ(dos.run.out, "");
			EXPECT_EQ(dos.run.err, "Not enough memory\r\n");
			EXPECT_EQ(dos.run.status, 1);
		}
	}
}

// The smallest block for one file, in bytes and paragraphs, as a
// document gives it, its lines joined.
int documented_paragraphs(const std::string &path)
{
	std::string text = read_file(path);
	std::replace(text.begin(), text.end(), '\n', ' ');
	std::smatch figure;
	if (!std::regex_search(
		    text, figure,
		    std::regex(
			    R"(([0-9,]+) +bytes +\(([0-9]+) +paragraphs\))")))
		return 0;
	std::string bytes = figure[1];
	bytes.erase(std::remove(bytes.begin(), bytes.end(), ','), bytes.end());
	const int paragraphs = std::stoi(figure[2]);
	EXPECT_EQ(std::stoi(bytes), paragraphs * paragraph) << path;
	return paragraphs;
}

// README.TXT and the manual give the smallest block QUILM.COM shows one
// file in, as measured: a block of that many paragraphs shows it, one
// paragraph less is not enough memory.
TEST(Memory, SmallestBlockAsTheDocumentsSay)
{
	const int paragraphs = documented_paragraphs(QUILM_SOURCE_DIR
						     "/doc/README-dos.txt.in");
	ASSERT_GT(paragraphs, 0) << "no figure in README.TXT";
	EXPECT_EQ(documented_paragraphs(QUILM_SOURCE_DIR "/doc/quilm.1.in"),
		  paragraphs)
		<< "the manual gives another figure";
	const std::vector<Fixture> files = {
		{"MENU.SCR", read_file(QUILM_SOURCE_DIR "/examples/menu.scr")}};
	const DosOutcome enough =
		run_in_dosbox({.files = files,
			       .args = {"MENU.SCR"},
			       .block_paragraphs = paragraphs});
	EXPECT_EQ(enough.run.status, 0);
	EXPECT_EQ(enough.run.err, "");
	const DosOutcome short_of_it =
		run_in_dosbox({.files = files,
			       .args = {"MENU.SCR"},
			       .block_paragraphs = paragraphs - 1});
	EXPECT_EQ(short_of_it.run.status, 1);
	EXPECT_EQ(short_of_it.run.err, "Not enough memory\r\n");
}

// 500 names from a wildcard: each takes its room in the heap, which ends
// 2 KiB below the stack's top. In a block of 1991 paragraphs they all show
// or the message comes; with a few KiB of heap it must come, before any
// output, and nothing is written above the block or into the stack.
const std::vector<Fixture> many_images = [] {
	std::vector<Fixture> files;
	for (int number = 0; number < 500; ++number) {
		char name[16];
		std::snprintf(name, sizeof name, "I%d.SCR", number);
		files.push_back({name, row(name)});
	}
	return files;
}();

TEST(Memory, ManyNamesInTheHeap)
{
	std::string every_name;
	for (const Fixture &file : many_images)
		every_name += file.name + "\r\n";
	for (const int paragraphs : {1991, floor_paragraphs() + 256}) {
		SCOPED_TRACE(paragraphs);
		const DosOutcome dos =
			run_in_dosbox({.files = many_images,
				       .args = {"I*.SCR"},
				       .block_paragraphs = paragraphs});
		ASSERT_FALSE(dos.run.timed_out);
		EXPECT_FALSE(dos.wrote_above_its_block);
		if (dos.run.status == 0 && paragraphs == 1991) {
			EXPECT_EQ(sorted_lines(dos.run.out),
				  sorted_lines(every_name));
			EXPECT_EQ(dos.run.err, "");
			continue;
		}
		EXPECT_EQ(dos.run.out, "");
		EXPECT_EQ(dos.run.err, "Not enough memory\r\n");
		EXPECT_EQ(dos.run.status, 1);
	}
}

// A message on the console takes the name's room in the heap while it is
// written, and gives it back: in a block with a few bytes of heap to spare
// each of many messages still shows its name.
TEST(Memory, MessagesGiveTheirRoomBack)
{
	const std::vector<std::string> args(60, "N");
	const DosOutcome dos = run_in_dosbox(
		{.args = args,
		 .err = Stream::console,
		 // The list of 60 names and its end take 244 bytes; 4 more
		 // hold one name's copy, and the 56 at most left over no more
		 // than 14.
		 .block_paragraphs =
			 (stack_floor() + 244 + 40) / paragraph + 1});
	ASSERT_FALSE(dos.run.timed_out);
	EXPECT_EQ(dos.run.status, 1);
	for (int row = 0; row < screen_rows - 1; ++row) {
		EXPECT_EQ(row_characters(dos.screen, row).substr(0, 13),
			  "Can't open N ")
			<< "on row " << row;
	}
}

// A disk that fills up: the write that meets it takes half its bytes, and
// every later one none. What was written stays, the rest is reported once,
// and the run fails; a short write is no whole one.
struct FullDisk {
	const char *name;
	int write; // the write to standard output that fills the disk
	std::size_t written;
};

std::ostream &operator<<(std::ostream &stream, const FullDisk &disk)
{
	return stream << disk.name;
}

const FullDisk full_disks[] = {
	{"in_the_first_block", 1, 256},
	// The last block, written at the end, is 388 bytes.
	{"in_the_last_block", 2, 512 + 194},
};

class DiskFull : public testing::TestWithParam<FullDisk> {};

TEST_P(DiskFull, CantWriteOutput)
{
	const FullDisk &disk = GetParam();
	const std::string all = with_crlf(repeated("r\n", 300));
	const DosOutcome dos =
		run_in_dosbox({.files = {{"R.SCR", repeated(row("r"), 300)}},
			       .args = {"R.SCR"},
			       .disk_full_at_write = disk.write});
	EXPECT_EQ(dos.run.out, all.substr(0, disk.written));
	EXPECT_EQ(dos.run.err, "Can't write output\r\n");
	EXPECT_EQ(dos.run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Writes, DiskFull, testing::ValuesIn(full_disks),
			 named_by_param<FullDisk>);

// The wait with standard input closed: the picture is out, and the read
// that fails is a failure.
TEST(Wait, StandardInputClosed)
{
	const DosOutcome dos = run_in_dosbox({.files = {{"S.SCR", row("hi")}},
					      .args = {"-a", "S.SCR"},
					      .in = Stream::closed});
	EXPECT_FALSE(dos.run.timed_out);
	EXPECT_EQ(dos.run.out, with_crlf(START "hi\n" RESET));
	EXPECT_EQ(dos.run.err, "Can't read standard input\r\n");
	EXPECT_EQ(dos.run.status, 1);
}

// A file on D: is no console, though its drive's number, 3, sits in the
// bits that mark a device as the console: it gets a file's blocks, and
// every line end.
TEST(Files, OnAnotherDriveNoConsole)
{
	const DosRun into_e = {.files = {{"F.SCR", full_rows(12)}},
			       .args = {"F.SCR"},
			       .log_calls = true};
	DosRun into_d = into_e;
	into_d.out = Stream::file_on_drive_d;
	const DosOutcome on_e = run_in_dosbox(into_e);
	const DosOutcome on_d = run_in_dosbox(into_d);
	EXPECT_EQ(on_d.run.status, 0);
	EXPECT_EQ(on_d.run.out, on_e.run.out);
	EXPECT_EQ(output_writes(on_d), output_writes(on_e));
}

// Blanks and tabs both part the command line's names.
TEST(CommandLine, TabBetweenNames)
{
	const DosOutcome dos = run_in_dosbox(
		{.files = {{"A.SCR", row("a")}, {"B.SCR", row("b")}},
		 .args = {"A.SCR\tB.SCR", "\tA.SCR\t"}});
	EXPECT_EQ(dos.run.out, "a\r\nb\r\na\r\n");
	EXPECT_EQ(dos.run.err, "");
	EXPECT_EQ(dos.run.status, 0);
}

// A pattern on a drive of its own, a floppy whose files have attributes:
// normal and read-only files match, hidden and system ones, as DIR does
// not list them, do not. A read-only image shows, as every image is
// opened for reading only. Each image shows its own name.
TEST(Wildcards, OnAFloppyWithAttributes)
{
	std::vector<FloppyFile> floppy;
	for (const auto &[name, attributes] :
	     std::vector<std::pair<std::string, unsigned char>>{
		     {"N.SCR", 0x00},
		     {"H.SCR", 0x02},
		     {"R.SCR", 0x01},
		     {"S.SCR", 0x04},
		     {"A.SCR", 0x20}}) // archive: a normal file
		floppy.push_back({name, row("A:" + name), attributes});
	const DosOutcome dos =
		run_in_dosbox({.floppy = floppy, .args = {"A:*.SCR"}});
	EXPECT_EQ(dos.run.out, "A:N.SCR\r\nA:R.SCR\r\nA:A.SCR\r\n");
	EXPECT_EQ(dos.run.err, "");
	EXPECT_EQ(dos.run.status, 0);
}

} // namespace
