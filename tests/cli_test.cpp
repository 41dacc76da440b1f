// The program as users meet it: fixture files, arguments and standard input
// in; standard output, standard error and exit status compared byte for
// byte.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "cells.h"
#include "run_quilm.h"

using namespace std::string_literals;

namespace {

const std::string usage =
	"Usage:\tquilm [-a] file ...\n\t\t-a Use ansi codes\n";

const std::string hi = row("hi");
const std::string three_rows = row("one") + row("two") + row("three");
const std::string three_lines = "one\ntwo\nthree\n";

// The row of the worked example: "AB" and ten blanks in 07, then five
// blanks, an "X" and the rest blank in 70.
const std::string worked_row =
	cells("AB" + std::string(10, ' '), 0x07) +
	cells(std::string(5, ' ') + "X" + std::string(62, ' '), 0x70);

// Forty rows of forty lengths from empty to full, so that lines fall across
// the 512-byte blocks of output at many offsets.
const auto [ragged_rows, ragged_lines] = [] {
	std::string image;
	std::string text;
	for (int i = 0; i < 40; ++i) {
		std::string line;
		for (int column = 0; column < (i * 37) % 81; ++column)
			line += column % 5 == 4
					? ' '
					: static_cast<char>('a' + i % 26);
		if (!line.empty())
			line.back() = '|';
		image += row(line);
		text += line + "\n";
	}
	return std::pair{image, text};
}();

// Lines of 80, 81 (four times), 28 and then 81 bytes: the last, a full
// row, meets an output block with just 80 bytes left, one short. A render
// that wrote into the block past its end shows under the sanitizers.
const std::string full = std::string(80, 'F');
const std::string block_edge_rows = row(std::string(79, 'a')) + row(full) +
				    row(full) + row(full) + row(full) +
				    row(std::string(27, 'b')) + row(full);
const std::string block_edge_lines = std::string(79, 'a') + "\n" + full + "\n" +
				     full + "\n" + full + "\n" + full + "\n" +
				     std::string(27, 'b') + "\n" + full + "\n";

// Images that are no plain file: one that opens but cannot be read, and
// one that never ends.
const Fixture unreadable = {.name = "bad", .kind = Fixture::unreadable};
const Fixture endless = {.name = "zero", .kind = Fixture::endless};

struct Case {
	const char *name;
	std::vector<Fixture> files;
	std::vector<std::string> args;
	std::string out;
	std::string err;
	int status = 0;
	int signal = 0;
	bool timed_out = false;
	Conditions conditions;
};

std::ostream &operator<<(std::ostream &stream, const Case &c)
{
	return stream << c.name;
}

const Case cases[] = {
	// The command line.

	// Usage must go to stderr only and fail.
	{.name = "no_arguments",
	 .err = usage,
	 .status = 1},
	// "-a" alone names no file; no escape byte may be written.
	{.name = "option_alone",
	 .args = {"-a"},
	 .err = usage,
	 .status = 1},
	// Only the first argument is an option.
	{.name = "second_option_is_a_file_name",
	 .files = {{"s", hi}},
	 .args = {"-a", "-a", "s"},
	 .out = START "hi\n" RESET,
	 .err = "Can't open -a\n",
	 .status = 1},
	{.name = "option_after_a_file_is_a_file_name",
	 .files = {{"s", hi}},
	 .args = {"s", "-a"},
	 .out = "hi\n",
	 .err = "Can't open -a\n",
	 .status = 1},
	// The comparison is byte for byte: no case folding, no prefix match.
	{.name = "option_is_case_sensitive",
	 .files = {{"s", hi}},
	 .args = {"-A", "s"},
	 .out = "hi\n",
	 .err = "Can't open -A\n",
	 .status = 1},
	{.name = "option_must_match_whole",
	 .files = {{"s", hi}},
	 .args = {"-ab", "s"},
	 .out = "hi\n",
	 .err = "Can't open -ab\n",
	 .status = 1},
	// A file name is printed, never taken as a format.
	{.name = "file_name_is_not_a_format",
	 .args = {"%s%n%x"},
	 .err = "Can't open %s%n%x\n",
	 .status = 1},
	// Files follow one another with nothing between them.
	{.name = "several_files_in_order",
	 .files = {{"a", three_rows}, {"b", hi}},
	 .args = {"b", "a", "b"},
	 .out = "hi\n" + three_lines + "hi\n"},

	// The pause.

	// Start-up and end sequences still bracket a run where nothing opened.
	{.name = "ansi_with_no_file_that_opens",
	 .args = {"-a", "x", "y"},
	 .out = START RESET,
	 .err = "Can't open x\nCan't open y\n",
	 .status = 1},
	// Blanks and line ends do not end the wait: input that holds only
	// them and stays open keeps the program waiting until its time is up,
	// late enough for a slow start to have written the picture.
	{.name = "pause_reads_through_white_space",
	 .files = {{"s", hi}},
	 .args = {"-a", "s"},
	 .out = START "hi\n" RESET,
	 .status = -1,
	 .timed_out = true,
	 .conditions = {.input = " \t\r\n\v\f\n", .input_is = Stdin::open_pipe, .time_limit = std::chrono::seconds(3)}},
	// ... and the end of the input does.
	{.name = "pause_ends_at_the_end_of_input",
	 .files = {{"s", hi}},
	 .args = {"-a", "s"},
	 .out = START "hi\n" RESET,
	 .conditions = {.input = " \t\r\n\v\f\n"}},
	// One typed character ends it, with no line end after it and the
	// input still open.
	{.name = "pause_ends_on_a_typed_character",
	 .files = {{"s", hi}},
	 .args = {"-a", "s"},
	 .out = START "hi\n" RESET,
	 .conditions = {.input = "x", .input_is = Stdin::open_pipe, .time_limit = std::chrono::seconds(5)}},

	// Ctrl-Z ends the wait: on Windows it ends the input, elsewhere it is
	// a typed character.
	{.name = "ctrl_z_ends_the_wait",
	 .files = {{"s", hi}},
	 .args = {"-a", "s"},
	 .out = START "hi\n" RESET,
	 .conditions = {.input = "\x1a\r\n", .input_is = Stdin::open_pipe, .time_limit = std::chrono::seconds(5)}},
	// Standard input that cannot be read ends the wait, and is a failure.
	{.name = "pause_on_unreadable_input",
	 .files = {{"s", hi}},
	 .args = {"-a", "s"},
	 .out = START "hi\n" RESET,
	 .err = "Can't read standard input\n",
	 .status = 1,
	 .conditions = {.input_is = Stdin::unreadable}},

	// Rows and cells.

	{.name = "empty_file",
	 .files = {{"e", ""}},
	 .args = {"e"}},
	{.name = "empty_file_ansi",
	 .files = {{"e", ""}},
	 .args = {"-a", "e"},
	 .out = START RESET},
	{.name = "three_rows",
	 .files = {{"t", three_rows}},
	 .args = {"t"},
	 .out = three_lines},
	// A lone character byte without its attribute is not a cell.
	{.name = "odd_last_byte_ignored",
	 .files = {{"t", three_rows + "Z"}},
	 .args = {"t"},
	 .out = three_lines},
	// An incomplete row gets no line end and drops its trailing blanks;
	// the next file goes on on the same line.
	{.name = "incomplete_last_row",
	 .files = {{"p", three_rows + cells("four" + std::string(36, ' '), 7)},
		   {"s", hi}},
	 .args = {"p", "s"},
	 .out = three_lines + "fourhi\n"},
	{.name = "blank_row_is_an_empty_line",
	 .files = {{"b", row("") + hi}},
	 .args = {"b"},
	 .out = "\nhi\n"},
	{.name = "top_bit_dropped",
	 .files = {{"d", row("\xDA\xC4\xBF \xB3\xC1")}},
	 .args = {"d"},
	 .out = "ZD? 3A\n"},
	// The first and last visible bytes, and their twins with the top bit.
	{.name = "visible_range_edges",
	 .files = {{"v", row(" !~\x7f\xa1\xfe")}},
	 .args = {"v"},
	 .out = " !~ !~\n"},
	// A cell of two zero bytes is a blank like any other, not the end.
	{.name = "zero_cell_is_data",
	 .files = {{"z", cells("a", 0x07) + cells("\0"s, 0x00) +
				 cells("b", 0x07) + row("").substr(6) + hi}},
	 .args = {"z"},
	 .out = "a b\nhi\n"},
	// 80, A0 and FF fall onto NUL, space and DEL.
	{.name = "high_blanks",
	 .files = {{"h", row("a\x80"
			     "b\xA0"
			     "c\xFF"
			     "d")}},
	 .args = {"h"},
	 .out = "a b c d\n"},
	// Control bytes are blanks and, in a binary file, end nothing.
	{.name = "control_characters_are_blanks",
	 .files = {{"c", row("a\0b\tc\nd\re\x1a"
			     "f\x1bg\x7fh\x08i"s) +
				 hi}},
	 .args = {"c"},
	 .out = "a b c d e f g h i\nhi\n"},
	// CR, LF and Ctrl-Z as attributes are data too: a binary file knows
	// no line ends and no end-of-file byte.
	{.name = "line_end_bytes_as_attributes",
	 .files = {{"l", row("top", 0x0D) + row("middle", 0x1A) +
				 row("bottom", 0x0A)}},
	 .args = {"l"},
	 .out = "top\nmiddle\nbottom\n"},
	{.name = "line_end_bytes_as_attributes_ansi",
	 .files = {{"l", row("top", 0x0D) + row("middle", 0x1A) +
				 row("bottom", 0x0A)}},
	 .args = {"-a", "l"},
	 .out = START RESET "top\n" RESET "middle\n" RESET "bottom\n" RESET},
	// FF is data, as character and as attribute, not the end of the file.
	{.name = "byte_ff_is_data",
	 .files = {{"f", row("\xFF\xFFx", 0xFF) + hi}},
	 .args = {"f"},
	 .out = "  x\nhi\n"},
	{.name = "ragged_rows",
	 .files = {{"r", ragged_rows}},
	 .args = {"r", "r"},
	 .out = ragged_lines + ragged_lines},
	// Rows also fall across the blocks the input is read in.
	{.name = "image_larger_than_a_read",
	 .files = {{"l", repeated(ragged_rows, 13)}},
	 .args = {"l"},
	 .out = repeated(ragged_lines, 13)},
	{.name = "full_line_at_block_end",
	 .files = {{"e", block_edge_rows}},
	 .args = {"e"},
	 .out = block_edge_lines},
	{.name = "visible_last_column",
	 .files = {{"z", row(std::string(79, ' ') + "Z")}},
	 .args = {"z"},
	 .out = std::string(79, ' ') + "Z\n"},
	// Outside ANSI mode attributes change nothing, trailing blanks of
	// another attribute included.
	{.name = "plain_ignores_attributes",
	 .files = {{"a", row("bold", 0x0F) + cells("rev", 0x70) +
				 row("", 0x8F).substr(6)}},
	 .args = {"a"},
	 .out = "bold\nrev\n"},
	{.name = "worked_example_plain",
	 .files = {{"w", worked_row}},
	 .args = {"w"},
	 .out = "AB" + std::string(15, ' ') + "X\n"},

	// Attributes in ANSI mode.

	{.name = "worked_example_ansi",
	 .files = {{"w", worked_row}},
	 .args = {"-a", "w"},
	 .out = START "AB" + std::string(10, ' ') + RESET REVERSE +
		std::string(5, ' ') + "X\n" RESET},
	// The attribute is kept from row to row.
	{.name = "reverse_rows",
	 .files = {{"m", row("menu", 0x70) + row("bar", 0x70)}},
	 .args = {"-a", "m"},
	 .out = START RESET REVERSE "menu\nbar\n" RESET},
	// Blanks before a change are written even with nothing after them.
	{.name = "change_on_a_blank_cell",
	 .files = {{"c", cells("a" + std::string(39, ' '), 0x07) +
				 cells(std::string(40, ' '), 0x70)}},
	 .args = {"-a", "c"},
	 .out = START "a" + std::string(39, ' ') + RESET REVERSE "\n" RESET},
	{.name = "changes_inside_a_blank_run",
	 .files = {{"b", cells(std::string(10, ' '), 0x07) +
				 cells(std::string(10, ' '), 0x70) +
				 cells(std::string(60, ' '), 0x07)}},
	 .args = {"-a", "b"},
	 .out = START + std::string(10, ' ') + RESET REVERSE +
		std::string(10, ' ') + RESET "\n" RESET},
	// The whole byte decides: no bit fields.
	{.name = "attribute_table",
	 .files = {{"t", cells("a", 0x0F) + cells("b", 0x8F) +
				 cells("c", 0x1F) + cells("d", 0x87) +
				 cells("e", 0xF0) + cells("f", 0x00) +
				 cells("g", 0x07) + cells("h", 0xFF) +
				 row("i", 0x70).substr(0, 144)}},
	 .args = {"-a", "t"},
	 .out = START RESET BOLD "a" RESET BLINK "b" RESET "c" RESET "d" RESET
				 "e" RESET "f" RESET "g" RESET "h" RESET REVERSE
				 "i\n" RESET},
	// The attribute in force carries from one file to the next, as on
	// the console: normal text after reverse video gets its reset.
	{.name = "attribute_carries_to_next_file",
	 .files = {{"r", row("menu", 0x70)}, {"n", row("text", 0x07)}},
	 .args = {"-a", "r", "n"},
	 .out = START RESET REVERSE "menu\n" RESET "text\n" RESET},
	// Every row changes attribute inside itself, over several blocks of
	// input, some rows falling across two of them.
	{.name = "attribute_changes_in_every_row",
	 .files = {{"c", repeated(cells("a", 0x07) +
					  cells("b" + std::string(78, ' '), 0x70),
				  1000)}},
	 .args = {"-a", "c"},
	 .out = START "a" RESET REVERSE "b\n" +
		repeated(RESET "a" RESET REVERSE "b\n", 999) + RESET},
	// Every cell changes attribute: lines of 721 bytes, each filling more
	// than one output block, so that every full block must go out.
	{.name = "attribute_changes_in_every_cell",
	 .files = {{"d", repeated(dense_row, 1000)}},
	 .args = {"-a", "d"},
	 .out = START + repeated(dense_line, 1000) + RESET},
	// An incomplete row keeps the sequences written for it.
	{.name = "incomplete_row_ansi",
	 .files = {{"p", cells("ab", 0x07) + cells("  ", 0x0F)}},
	 .args = {"-a", "p"},
	 .out = START "ab" RESET BOLD RESET},

	// A name in no single-byte code page opens, and is named as it was
	// given when it does not.
	{.name = "name_outside_the_ansi_code_page",
	 .files = {{"\u0436.scr", hi}},
	 .args = {"\u0436.scr", "\u0436\u0436.scr"},
	 .out = "hi\n",
	 .err = "Can't open \u0436\u0436.scr\n",
	 .status = 1},
	// Into a file a name goes exactly as it came, controls and all; only
	// a terminal gets it made harmless.
	{.name = "name_with_controls_into_a_file",
	 .args = {"\x1b]2;t\x07\n\x7f\xc2\x9b"},
	 .err = "Can't open \x1b]2;t\x07\n\x7f\xc2\x9b\n",
	 .status = 1},

	// Every image is closed once read: far more of them than a process
	// may hold open at once.
	{.name = "many_images_one_after_another",
	 .files = {{"a", hi}},
	 .args = std::vector<std::string>(2100, "a"),
	 .out = repeated("hi\n", 2100)},
	// With standard input closed the first image opens as descriptor 0,
	// and is an image like any other.
	{.name = "image_on_descriptor_0",
	 .files = {{"a", row("first")}, {"b", row("second")}},
	 .args = {"a", "b"},
	 .out = "first\nsecond\n",
	 .conditions = {.input_is = Stdin::closed}},

	// Failures: reported once, the run goes on, the status says so.

	{.name = "missing_file_between_others",
	 .files = {{"a", row("first")}, {"b", row("second")}},
	 .args = {"a", "missing", "b"},
	 .out = "first\nsecond\n",
	 .err = "Can't open missing\n",
	 .status = 1},
	// With standard error on standard output's file or pipe, as 2>&1
	// puts it, each message stands between the text before it and the
	// text after it, and never inside a 512-byte block of rows.
	{.name = "messages_between_rows_in_a_file",
	 .files = {{"r", ragged_rows}, {"t", three_rows}},
	 .args = {"r", "missing", "t", "r"},
	 .out = ragged_lines + "Can't open missing\n" + three_lines +
		ragged_lines,
	 .status = 1,
	 .conditions = {.errors_with_output = true}},
	{.name = "messages_between_rows_in_a_pipe",
	 .files = {{"r", ragged_rows}, {"t", three_rows}},
	 .args = {"r", "missing", "t", "r", "missing"},
	 .out = ragged_lines + "Can't open missing\n" + three_lines +
		ragged_lines + "Can't open missing\n",
	 .status = 1,
	 .conditions = {.output = Stdout::pipe, .errors_with_output = true}},
	{.name = "messages_between_rows_ansi",
	 .files = {{"r", ragged_rows}, {"t", three_rows}},
	 .args = {"-a", "r", "missing", "t"},
	 .out = START + ragged_lines + "Can't open missing\n" + three_lines +
		RESET,
	 .status = 1,
	 .conditions = {.errors_with_output = true}},
	// A file that cannot be read to its end: its message comes after
	// what came before it.
	{.name = "read_error_between_rows",
	 .files = {{"r", ragged_rows}, unreadable},
	 .args = {"r", "bad", "r"},
	 .out = ragged_lines + "Can't read bad\n" + ragged_lines,
	 .status = 1,
	 .conditions = {.errors_with_output = true}},
	// An image that opens but whose first read fails.
	{.name = "read_error",
	 .files = {{"a", hi}, unreadable},
	 .args = {"bad", "a"},
	 .out = "hi\n",
	 .err = "Can't read bad\n",
	 .status = 1},
	{.name = "directory",
	 .files = {{"a", hi}},
	 .args = {".", "a", "/"},
	 .out = "hi\n",
	 .err = "Can't open .\nCan't open /\n",
	 .status = 1},
	// Every failing file gives back its descriptor.
	{.name = "descriptors_closed_after_failures",
	 .files = {{"a", hi}, unreadable},
	 .args = [] {
		 std::vector<std::string> args(20, ".");
		 args.resize(40, "bad");
		 args.emplace_back("a");
		 return args;
	 }(),
	 .out = "hi\n",
	 .err = repeated("Can't open .\n", 20) +
		repeated("Can't read bad\n", 20),
	 .status = 1,
	 .conditions = {.open_files = 16}},
	// Output smaller than a block fails only when flushed at the end,
	// after the other messages.
	{.name = "output_full",
	 .files = {{"t", three_rows}},
	 .args = {"t", "missing"},
	 .err = "Can't open missing\nCan't write output\n",
	 .status = 1,
	 .conditions = {.output = Stdout::full}},
	// The write that puts a message after the text before it fails: the
	// run ends after that message, and no further file is opened.
	{.name = "output_full_before_a_message",
	 .files = {{"t", three_rows}},
	 .args = {"t", "missing", "also_missing"},
	 .err = "Can't open missing\nCan't write output\n",
	 .status = 1,
	 .conditions = {.output = Stdout::full}},
	// One byte more than a block: both writes fail, one message.
	{.name = "output_full_one_block_and_a_byte",
	 .files = {{"t", repeated(row(full), 6) + row(std::string(26, 'x'))}},
	 .args = {"t"},
	 .err = "Can't write output\n",
	 .status = 1,
	 .conditions = {.output = Stdout::full}},
	// The first failed write ends the run: an endless image stops, and
	// no further file is opened.
	{.name = "output_full_stops_the_run",
	 .files = {endless},
	 .args = {"zero", "missing"},
	 .err = "Can't write output\n",
	 .status = 1,
	 .conditions = {.output = Stdout::full}},
	// ... nor is there a wait, with input that would never end it.
	{.name = "output_full_ansi_does_not_wait",
	 .files = {endless},
	 .args = {"-a", "zero", "missing"},
	 .err = "Can't write output\n",
	 .status = 1,
	 .conditions = {.input_is = Stdin::open_pipe, .output = Stdout::full}},
	// ... nor when only the flush before the wait fails.
	{.name = "output_full_small_ansi_does_not_wait",
	 .files = {{"s", hi}},
	 .args = {"-a", "s"},
	 .err = "Can't write output\n",
	 .status = 1,
	 .conditions = {.input_is = Stdin::open_pipe, .output = Stdout::full, .time_limit = std::chrono::seconds(5)}},
	// With SIGPIPE ignored a dead reader is a failed write like any other.
	{.name = "broken_pipe_with_sigpipe_ignored",
	 .files = {endless},
	 .args = {"zero", "missing"},
	 .err = "Can't write output\n",
	 .status = 1,
	 .conditions = {.output = Stdout::broken_pipe, .sigpipe_ignored = true}},
	// Many failed writes still give one message.
	{.name = "output_full_large",
	 .files = {{"t", std::string(100, 'x') + std::string(64000, 'y')}},
	 .args = {"t", "t"},
	 .err = "Can't write output\n",
	 .status = 1,
	 .conditions = {.output = Stdout::full}},
	{.name = "output_full_ansi",
	 .files = {{"t", three_rows}},
	 .args = {"-a", "t"},
	 .err = "Can't write output\n",
	 .status = 1,
	 .conditions = {.input = "x\n", .output = Stdout::full}},
	{.name = "output_closed",
	 .files = {{"t", three_rows}},
	 .args = {"t"},
	 .err = "Can't write output\n",
	 .status = 1,
	 .conditions = {.output = Stdout::closed}},
	// Nothing to write is no failed write.
	{.name = "output_closed_nothing_written",
	 .files = {{"e", ""}},
	 .args = {"e"},
	 .conditions = {.output = Stdout::closed}},
	// A reader that went away ends the program quietly, as for any filter.
	{.name = "broken_pipe",
	 .files = {{"t", three_rows}},
	 .args = {"t"},
	 .status = -1,
	 .signal = SIGPIPE,
	 .conditions = {.output = Stdout::broken_pipe}},
};

// Why a case cannot run on this system, or nothing when it can.
const char *cannot_run_here(const Case &c)
{
	if (const char *reason =
		    unsupported_here(c.files, c.args, c.conditions))
		return reason;
#ifdef _WIN32
	if (c.signal != 0)
		return "a program ended by a signal";
#endif
	return nullptr;
}

// Text as the system's text streams write it: every LF as CR LF on
// Windows and DOS.
std::string as_written(const std::string &text)
{
#if defined(_WIN32) || defined(QUILM_TESTED_IN_DOSBOX)
	return with_crlf(text);
#else
	return text;
#endif
}

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, Run)
{
	const Case &c = GetParam();
	if (const char *reason = cannot_run_here(c))
		GTEST_SKIP() << "this system has no " << reason;
	const Outcome outcome = run_quilm(c.files, c.args, c.conditions);
	EXPECT_EQ(outcome.out, as_written(c.out));
	EXPECT_EQ(outcome.err, as_written(c.err));
	EXPECT_EQ(outcome.status, c.status);
	EXPECT_EQ(outcome.signal, c.signal);
	EXPECT_EQ(outcome.timed_out, c.timed_out);
}

std::string case_name(const testing::TestParamInfo<Case> &test)
{
	return test.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(cases),
			 case_name);

#ifdef _WIN32
// What only Windows has. Its shells leave wildcards to the program, which
// expands them as a POSIX shell would.
const Case windows_cases[] = {
	// Every Windows console tool answers /? with its usage: on standard
	// output, as asked for, and no failure; after -a too, with no
	// escape byte, and before file names, which are not shown.
	{.name = "usage_asked_for", .args = {"/?"}, .out = usage},
	{.name = "usage_asked_for_after_the_option",
	 .args = {"-a", "/?"},
	 .out = usage},
	{.name = "usage_asked_for_before_files",
	 .files = {{"s", hi}},
	 .args = {"/?", "s"},
	 .out = usage},
	// Asked for, the usage is output, and output that fails is said so.
	{.name = "usage_asked_for_into_a_broken_pipe",
	 .args = {"/?"},
	 .err = "Can't write output\n",
	 .status = 1,
	 .conditions = {.output = Stdout::broken_pipe}},
	// The matches of each pattern in name order, whatever the case of
	// the letters and the order the files were made in; a leading dot is
	// matched only by a dot.
	{.name = "star_in_name_order",
	 .files = {{"d.scr", row("d")},
		   {"B.scr", row("B")},
		   {"e.scr", row("e")},
		   {"a.scr", row("a")},
		   {"C.scr", row("C")},
		   {"f.txt", row("f")},
		   {".hidden.scr", row("hidden")}},
	 .args = {"*.scr"},
	 .out = "a\nB\nC\nd\ne\n"},
	// A folder lists itself and its parent as . and .., which no pattern
	// means, not even one that starts with a dot.
	{.name = "dot_and_dot_dot_never_match",
	 .files = {{".dot", row("dot")},
		   {".d", row("d")},
		   {"plain", row("plain")}},
	 .args = {".*", ".?", "*"},
	 .out = "d\ndot\nd\nplain\n"},
	// Letters match in either case, as Windows names do.
	{.name = "question_mark_and_case",
	 .files = {{"ab.scr", row("ab")}, {"b.scr", row("b")}},
	 .args = {"?.SCR", "a?.scr"},
	 .out = "b\nab\n"},
	// A pattern that matches nothing is a name like any other.
	{.name = "pattern_matching_nothing",
	 .files = {{"a.scr", row("a")}},
	 .args = {"-a", "*.none", "a.*"},
	 .out = START "a\n" RESET,
	 .err = "Can't open *.none\n",
	 .status = 1},
	// The folder part is kept as it was typed.
	{.name = "pattern_in_a_folder",
	 .files = {{"a.scr", row("a")}},
	 .args = {".\\*.scr"},
	 .out = "a\n"},
	// Accented letters among their base letters, other scripts after
	// Latin, as dir /on lists them.
	{.name = "name_order_across_scripts",
	 .files = {{"\u0436.scr", row("zhe")},
		   {"menu.scr", row("menu")},
		   {"\u00e9.scr", row("e acute")},
		   {"dir.scr", row("dir")},
		   {"dialog.scr", row("dialog")}},
	 .args = {"*.scr"},
	 .out = "dialog\ndir\ne acute\nmenu\nzhe\n"},
	// The first and the last letter fold like the others.
	{.name = "a_and_z_in_either_case",
	 .files = {{"zoo", row("zoo")},
		   {"Ant", row("Ant")},
		   {"bee", row("bee")},
		   {"Zed", row("Zed")},
		   {"alpha", row("alpha")}},
	 .args = {"*"},
	 .out = "alpha\nAnt\nbee\nZed\nzoo\n"},
	// Letters outside ASCII match in either case too.
	{.name = "patterns_in_other_scripts",
	 .files = {{"\u0436.scr", row("zhe")},
		   {"\u00e9clair.scr", row("eclair")},
		   {"b.scr", row("b")}},
	 .args = {"\u0416*.scr", "\u00c9*.SCR"},
	 .out = "zhe\neclair\n"},
	{.name = "name_in_another_case_opens",
	 .files = {{"\u00e9clair.scr", row("eclair")}},
	 .args = {"\u00c9CLAIR.SCR"},
	 .out = "eclair\n"},
	// A * at the end matches an empty rest too.
	{.name = "star_at_the_end_matches_nothing_more",
	 .files = {{"menus", row("s")},
		   {"menu.scr", row("dot")},
		   {"menu", row("plain")},
		   {"men", row("short")}},
	 .args = {"menu*"},
	 .out = "plain\ndot\ns\n"},
	// A drive's colon ends the folder part: the current folder of that
	// drive, where the run is.
	{.name = "drive_relative_pattern",
	 .files = {{"a.scr", row("a")}, {"b.txt", row("b")}},
	 .args = {utf8_of(std::filesystem::temp_directory_path().root_name()) +
		  "*.scr"},
	 .out = "a\n"},
	// The folder part stays in every match, either slash.
	{.name = "folder_kept_in_a_match",
	 .files = {{"a.scr", row("top")}, {"sub/a.scr", row("sub")}},
	 .args = {"sub\\*.scr", "sub/*.scr"},
	 .out = "sub\nsub\n"},
	// A pattern matches files only, as dir /a-d lists them: the folders
	// beside them, one of them named like a screen image, are not named,
	// and so no failure ...
	{.name = "folders_never_match",
	 .files = {{"a.scr", row("a")},
		   {"dir.scr/inside.scr", row("inside")},
		   {"sub/inside", row("inside")},
		   {"z", row("z")}},
	 .args = {"*", "*.scr"},
	 .out = "a\nz\na\n"},
	// ... but a folder named as it is can't be opened.
	{.name = "folder_named_without_wildcards",
	 .files = {{"a.scr", row("a")}, {"sub/inside", row("inside")}},
	 .args = {"*", "sub"},
	 .out = "a\n",
	 .err = "Can't open sub\n",
	 .status = 1},
	// A name without wildcards is not looked up: it is named as typed.
	{.name = "name_without_wildcards_as_typed",
	 .files = {{"Dir/x", row("x")}},
	 .args = {"dir"},
	 .err = "Can't open dir\n",
	 .status = 1},
	// With no SIGPIPE, a reader that went away is a failed write.
	{.name = "broken_pipe_is_a_failed_write",
	 .files = {{"t", three_rows}},
	 .args = {"t", "t"},
	 .err = "Can't write output\n",
	 .status = 1,
	 .conditions = {.output = Stdout::broken_pipe}},
};

INSTANTIATE_TEST_SUITE_P(Windows, CommandLine, testing::ValuesIn(windows_cases),
			 case_name);
#else
// What only POSIX systems have.
const Case posix_cases[] = {
	// /? is a name a file can have, not a request for the usage.
	{.name = "slash_question_mark_is_a_file_name",
	 .args = {"/?"},
	 .err = "Can't open /?\n",
	 .status = 1},
};

INSTANTIATE_TEST_SUITE_P(Posix, CommandLine, testing::ValuesIn(posix_cases),
			 case_name);
#endif

// While -a waits, the whole picture, down to the final reset, is already in
// the file: a run interrupted there loses none of it.
TEST(Pause, PictureIsInTheFileBeforeTheWait)
{
	const std::string picture = START RESET REVERSE "menu\n" RESET;
	const Conditions while_waiting = {
		.while_running = [](const std::string &) {}};
	if (const char *reason = unsupported_here({}, {}, while_waiting))
		GTEST_SKIP() << "this system has no " << reason;
	std::string during;
	const Outcome outcome = run_quilm(
		{{"m", row("menu", 0x70)}}, {"-a", "m"},
		{.while_running = [&](const std::string &out_path) {
			for (int tries = 0;
			     tries < 500 && during != as_written(picture);
			     ++tries) {
				std::this_thread::sleep_for(
					std::chrono::milliseconds(10));
				during = read_file(out_path);
			}
		}});
	EXPECT_EQ(during, as_written(picture));
	EXPECT_EQ(outcome.out, as_written(picture));
	EXPECT_EQ(outcome.status, 0);
}

} // namespace
