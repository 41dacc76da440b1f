// DOS's text streams and command line as QUILM.COM's own C library makes
// them: the part of it that needs no DOS, run on the host.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "text.h"

namespace {

struct CommandLine {
	const char *label;
	std::string tail; // as DOS leaves it at PSP:81h
	std::vector<std::string> words;
};

const CommandLine command_lines[] = {
	// COMMAND.COM puts the blank after the program's name in front.
	{"two_words", " -a MENU.SCR\r", {"-a", "MENU.SCR"}},
	{"case_kept", " -A menu.scr\r", {"-A", "menu.scr"}},
	{"tabs_and_runs_of_blanks", "\t A  \t B\t\r", {"A", "B"}},
	{"nothing", "\r", {}},
	{"blanks_alone", "   \r", {}},
	// What comes after the CR is not the command line.
	{"stops_at_the_cr", " A\rB C", {"A"}},
	// A tail as long as its length byte says, with no CR in it.
	{"no_cr", " A B", {"A", "B"}},
	{"one_letter_words", "a b c", {"a", "b", "c"}},
};

void PrintTo(const CommandLine &c, std::ostream *out)
{
	*out << c.label;
}

class CommandLineTest : public testing::TestWithParam<CommandLine> {};

TEST_P(CommandLineTest, WordsAtBlanks)
{
	const CommandLine &c = GetParam();
	std::string line = c.tail + '#'; // the byte after the tail
	std::vector<char *> words(64, nullptr);
	const int count = dos::split_command_line(line.data(), c.tail.size(),
						  words.data(), 64);
	std::vector<std::string> got;
	for (int i = 0; i < count; ++i)
		got.emplace_back(words[static_cast<std::size_t>(i)]);
	EXPECT_EQ(got, c.words);
}

INSTANTIATE_TEST_SUITE_P(Tails, CommandLineTest,
			 testing::ValuesIn(command_lines),
			 [](const testing::TestParamInfo<CommandLine> &test) {
				 return std::string(test.param.label);
			 });

TEST(CommandLine, NoMoreWordsThanRoom)
{
	char line[] = "A B C\r";
	char *words[2] = {};
	ASSERT_EQ(dos::split_command_line(line, 6, words, 2), 2);
	EXPECT_STREQ(words[0], "A");
	EXPECT_STREQ(words[1], "B");
}

// The part of a pattern that goes in front of each name it matches.
struct Folder {
	const char *pattern;
	const char *folder;
};

const Folder folders[] = {
	{"*.SCR", ""},
	{"SUB\\*.SCR", "SUB\\"},
	{"A:\\GAMES\\SAVED\\?.SCR", "A:\\GAMES\\SAVED\\"},
	// A drive alone: the names are found in its current directory.
	{"B:*.*", "B:"},
	// DOS takes / for \ in a path too.
	{"SUB/X?.SCR", "SUB/"},
	{"..\\*.SCR", "..\\"},
};

TEST(DosPattern, TheDriveAndDirectoryGoInFrontOfEachMatch)
{
	for (const Folder &f : folders)
		EXPECT_EQ(std::string(f.pattern, dos::folder_length(f.pattern)),
			  f.folder)
			<< f.pattern;
}

// Standard input, from the bytes of a string, failing once they are read
// when asked to.
class InputOf {
public:
	explicit InputOf(std::string bytes, bool fails_at_end = false)
	    : bytes_(std::move(bytes)), fails_at_end_(fails_at_end)
	{
	}
	InputOf(const InputOf &) = delete;
	InputOf &operator=(const InputOf &) = delete;

	dos::TextInput &operator*() { return input_; }
	dos::TextInput *operator->() { return &input_; }

private:
	static int read_byte(void *context, unsigned char *byte)
	{
		auto &source = *static_cast<InputOf *>(context);
		if (source.read_ == source.bytes_.size())
			return source.fails_at_end_ ? -1 : 0;
		*byte = static_cast<unsigned char>(
			source.bytes_[source.read_++]);
		return 1;
	}

	std::string bytes_;
	std::size_t read_ = 0;
	bool fails_at_end_;
	dos::TextInput input_{read_byte, this};
};

std::string read_all(dos::TextInput &input)
{
	std::string text;
	for (int byte = input.get(); byte != -1; byte = input.get())
		text += static_cast<char>(byte);
	return text;
}

TEST(TextInput, CrLfReadsAsLfAndCtrlZEndsTheInput)
{
	InputOf input("a\r\nb\rc\r\r\nd\x1a"
		      "after");
	EXPECT_EQ(read_all(*input), "a\nb\rc\r\nd");
	EXPECT_FALSE(input->failed());
	// The end stays the end, though bytes follow the 1A.
	EXPECT_EQ(input->get(), -1);
}

TEST(TextInput, CrAtTheEnd)
{
	InputOf input("a\r");
	EXPECT_EQ(read_all(*input), "a\r");
}

TEST(TextInput, AnErrorEndsTheInputAndIsKept)
{
	InputOf input("ab", true);
	EXPECT_EQ(read_all(*input), "ab");
	EXPECT_TRUE(input->failed());
}

// Each input reads from its own source, so two at once do not mix.
TEST(TextInput, EachReadsItsOwnSource)
{
	InputOf first("ab");
	InputOf second("cd");
	EXPECT_EQ(first->get(), 'a');
	EXPECT_EQ(second->get(), 'c');
	EXPECT_EQ(read_all(*first), "b");
	EXPECT_EQ(read_all(*second), "d");
}

// The wait's "%1s": what it takes, what it returns, and what it leaves
// unread for the next program.
struct Wait {
	const char *label;
	std::string input;
	int result;
	std::string word;
	std::string left;
};

const Wait waits[] = {
	{"letter_and_enter", "x\r\n", 1, "x", "\n"},
	// White space first, every kind of it, CR LF included.
	{"white_space_skipped", " \t\r\n\v\f\r\ny", 1, "y", ""},
	// A CR without its LF reads as a CR, which is white space too.
	{"lone_cr_skipped", "\ry", 1, "y", ""},
	{"one_byte_of_a_word", "yes\r\n", 1, "y", "es\n"},
	{"empty", "", -1, "", ""},
	{"blank_lines_only", "\r\n \r\n", -1, "", ""},
	// Ctrl-Z ends the input, at the console or in a file.
	{"ctrl_z",
	 "\x1a"
	 "x",
	 -1, "", ""},
	{"ctrl_z_after_blanks",
	 "  \x1a"
	 "x",
	 -1, "", ""},
	{"punctuation_is_no_space", "?", 1, "?", ""},
	// A control byte is no white space: Ctrl-C, which DOSBox 0.74 hands
	// over as the byte 03, is a word.
	{"control_byte_taken", "\x03", 1, "\x03", ""},
};

void PrintTo(const Wait &c, std::ostream *out)
{
	*out << c.label;
}

class WaitTest : public testing::TestWithParam<Wait> {};

TEST_P(WaitTest, PercentOneS)
{
	const Wait &w = GetParam();
	InputOf input(w.input);
	const int first = dos::first_byte_of_word(*input);
	EXPECT_EQ(first < 0 ? -1 : 1, w.result);
	if (w.result == 1) {
		EXPECT_EQ(std::string(1, static_cast<char>(first)), w.word);
	}
	EXPECT_EQ(read_all(*input), w.left);
}

INSTANTIATE_TEST_SUITE_P(Inputs, WaitTest, testing::ValuesIn(waits),
			 [](const testing::TestParamInfo<Wait> &test) {
				 return std::string(test.param.label);
			 });

// The console's rows: a fake console that takes what the rows let through,
// reports the cursor in one column, and notes how much it had shown at
// each time it was asked. What the BIOS puts on the screen shows in shown
// as <character attribute> for a character at the cursor and <scroll> for
// the screen scrolled up a line.
struct ConsoleCase {
	const char *label;
	std::vector<std::string> writes; // each handed over whole
	int cursor;                      // the column the BIOS reports
	std::string shown;
	std::vector<std::size_t> asked; // how much was shown at each ask
	int width = 80;
	bool on_bottom_row = false; // where the BIOS says the cursor is
};

const std::string r40(40, 'r');
const std::string r79(79, 'r');
const std::string r80(80, 'r');
const std::string start = "m\x1b[=7l  \b\b\x1b[2J"; // -a's, with its erase

const ConsoleCase console_cases[] = {
	// The wrap has ended the row: its line end would leave an empty
	// line.
	{"full_row_on_a_wrapping_console", {r80 + "\n"}, 0, r80, {80}},
	// A console that turned wrap off keeps the cursor in the last
	// column.
	{"full_row_without_wrap", {r80 + "\n"}, 79, r80 + "\n", {80}},
	// There the line end starts the next row at column 0, and that row
	// is asked about once it is full, not at its first byte.
	{"rows_without_wrap",
	 {r80 + "\r\n" + r80 + "\r\n"},
	 79,
	 r80 + "\r\n" + r80 + "\r\n",
	 {80, 162}},
	{"full_row_with_cr_lf",
	 {r80 + "\r\nb\r\n"},
	 0,
	 r80 + "b\r\n",
	 {80, 80}},
	{"cr_and_lf_in_two_writes",
	 {r80 + "\r", "\nb\n"},
	 0,
	 r80 + "b\n",
	 {80, 80}},
	{"row_in_two_writes", {r40, r40 + "\n"}, 0, r80, {80}},
	// The row's last byte comes with the line end: the cursor is asked
	// once that byte is on the console.
	{"row_split_one_byte_before_its_line_end",
	 {r79, "r\r\nb\r\n"},
	 0,
	 r80 + "b\r\n",
	 {80, 80}},
	{"every_full_row", {r80 + "\n" + r80 + "\n"}, 0, r80 + r80, {80, 160}},
	// Short of the width: the BIOS is not asked.
	{"row_one_short", {r79 + "\n"}, 0, r79 + "\n", {}},
	{"escape_sequences_take_no_column",
	 {"\x1b[0;7m" + r79 + "\x1b[0m\n"},
	 0,
	 "\x1b[0;7m" + r79 + "\x1b[0m\n",
	 {}},
	{"escape_sequences_within_a_full_row",
	 {"\x1b[1m" + r40 + "\x1b[0m" + r40 + "\x1b[0m\n"},
	 0,
	 "\x1b[1m" + r40 + "\x1b[0m" + r40 + "\x1b[0m",
	 {92}},
	// A sequence split between two writes is still one.
	{"escape_sequence_in_two_writes",
	 {"\x1b[", "7m" + r79 + "\n"},
	 0,
	 "\x1b[7m" + r79 + "\n",
	 {}},
	// The erase puts the cursor at the top left: what came before it on
	// its line does not count.
	{"erase_starts_a_line",
	 {"m\x1b[2J" + r79 + "\n"},
	 0,
	 "m\x1b[2J" + r79 + "\n",
	 {}},
	{"other_sequences_do_not",
	 {"m\x1b[0J" + r79 + "\n"},
	 0,
	 "m\x1b[0J" + r79,
	 {84}},
	// The start-up sequence of -a, its blanks taken back, then a full
	// row: its last character is put in the column it fills.
	{"after_the_start_up_sequence",
	 {start + r80 + "\n"},
	 0,
	 start + r79 + "<r 07>\n",
	 {}},
	{"backspace_takes_a_column_back", {r80 + "\b\n"}, 0, r80 + "\b\n", {}},
	{"cr_starts_a_line",
	 {r40 + "\r" + r79 + "\n"},
	 0,
	 r40 + "\r" + r79 + "\n",
	 {}},
	// In a mode of 40 columns a row of 80 fills two lines, and one of 60
	// leaves the cursor within the second.
	{"two_lines_of_40", {r80 + "\n"}, 0, r80, {80}, 40},
	{"line_and_a_half_of_40",
	 {std::string(60, 'r') + "\n"},
	 20,
	 std::string(60, 'r') + "\n",
	 {60},
	 40},
	// In a picture, which the erase starts, the character that fills a
	// row goes through the BIOS in the attribute in force, whether or
	// not the write ends there; the line end after it moves on.
	{"picture_ends_with_a_full_row",
	 {start + r80},
	 0,
	 start + r79 + "<r 07>",
	 {}},
	{"line_end_after_the_last_cell_moves_on",
	 {start + r80, "\r\nb\r\n"},
	 0,
	 start + r79 + "<r 07>\r\nb\r\n",
	 {}},
	{"every_full_row_of_a_picture",
	 {start + r80 + "\r\n" + r80 + "\r\n"},
	 0,
	 start + r79 + "<r 07>\r\n" + r79 + "<r 07>\r\n",
	 {}},
	{"bold",
	 {start + "\x1b[0m\x1b[1m" + r80},
	 0,
	 start + "\x1b[0m\x1b[1m" + r79 + "<r 0F>",
	 {}},
	{"blink",
	 {start + "\x1b[0m\x1b[5m" + r80},
	 0,
	 start + "\x1b[0m\x1b[5m" + r79 + "<r 87>",
	 {}},
	{"reverse_video",
	 {start + "\x1b[0m\x1b[7m" + r80},
	 0,
	 start + "\x1b[0m\x1b[7m" + r79 + "<r 70>",
	 {}},
	{"reset_after_a_rendition",
	 {start + "\x1b[0m\x1b[7m" + r40 + "\x1b[0m" + r40},
	 0,
	 start + "\x1b[0m\x1b[7m" + r40 + "\x1b[0m" + r79.substr(40) + "<r 07>",
	 {}},
	{"rendition_in_two_writes",
	 {start + "\x1b[0m\x1b[", "7m" + r80},
	 0,
	 start + "\x1b[0m\x1b[7m" + r79 + "<r 70>",
	 {}},
	// A row one short ends in a sequence, which is no character.
	{"sequence_in_the_last_column",
	 {start + r79 + "\x1b[0m\x1b[7m\r\n"},
	 0,
	 start + r79 + "\x1b[0m\x1b[7m\r\n",
	 {}},
	// Plain text has no picture: the console's wrap ends the row.
	{"full_row_without_a_picture", {r80}, 0, r80, {}},
	// Where rows wrap onto more lines, the picture is left as it comes.
	{"picture_on_40_columns",
	 {start + r80 + "\n"},
	 0,
	 start + r80,
	 {94},
	 40},
	// A LF in a rendition scrolls through the BIOS on the bottom row, in
	// normal text; elsewhere, and in normal text, the driver moves on.
	{"lf_in_a_rendition_on_the_bottom_row",
	 {start + "\x1b[0m\x1b[7mab\r\n\x1b[0mc\r\n"},
	 0,
	 start + "\x1b[0m\x1b[7mab\r<scroll>\x1b[0mc\r\n",
	 {},
	 80,
	 true},
	{"lf_in_a_rendition_above_the_bottom_row",
	 {start + "\x1b[0m\x1b[7mab\r\nc\r\n"},
	 0,
	 start + "\x1b[0m\x1b[7mab\r\nc\r\n",
	 {}},
	{"full_row_in_a_rendition_on_the_bottom_row",
	 {start + "\x1b[0m\x1b[1m" + r80 + "\r\n"},
	 0,
	 start + "\x1b[0m\x1b[1m" + r79 + "<r 0F>\r<scroll>",
	 {},
	 80,
	 true},
	{"lf_without_a_picture",
	 {"\x1b[7mab\r\n"},
	 0,
	 "\x1b[7mab\r\n",
	 {},
	 80,
	 true},
};

void PrintTo(const ConsoleCase &c, std::ostream *out)
{
	*out << c.label;
}

std::string console_shown;
std::vector<std::size_t> console_asked;
int console_cursor = 0;
int console_width = 80;
int console_columns_asked = 0;

int console_columns()
{
	++console_columns_asked;
	return console_width;
}

int console_cursor_column()
{
	console_asked.push_back(console_shown.size());
	return console_cursor;
}

bool console_on_bottom_row = false;

bool console_put(char byte, std::uint8_t attribute)
{
	static const char hex[] = "0123456789ABCDEF";
	if (byte != '\n')
		console_shown += std::string("<") + byte + " " +
				 hex[attribute >> 4] + hex[attribute & 0xF] +
				 ">";
	else if (console_on_bottom_row)
		console_shown += "<scroll>";
	return byte != '\n' || console_on_bottom_row;
}

class ConsoleRowsTest : public testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleRowsTest, EachRowOnce)
{
	const ConsoleCase &c = GetParam();
	console_shown.clear();
	console_asked.clear();
	console_cursor = c.cursor;
	console_width = c.width;
	console_columns_asked = 0;
	console_on_bottom_row = c.on_bottom_row;
	dos::ConsoleRows rows(
		{console_columns, console_cursor_column, console_put});
	for (const std::string &write : c.writes) {
		for (std::size_t done = 0; done < write.size();) {
			std::size_t left_out = 0;
			const std::size_t part =
				rows.next(write.data() + done,
					  write.size() - done, &left_out);
			ASSERT_GT(part + left_out, 0u) << "no progress";
			ASSERT_LE(done + part + left_out, write.size());
			console_shown.append(write, done, part);
			done += part + left_out;
		}
	}
	EXPECT_EQ(console_shown, c.shown);
	EXPECT_EQ(console_asked, c.asked);
	EXPECT_EQ(console_columns_asked, 1);
}

INSTANTIATE_TEST_SUITE_P(Writes, ConsoleRowsTest,
			 testing::ValuesIn(console_cases),
			 [](const testing::TestParamInfo<ConsoleCase> &test) {
				 return std::string(test.param.label);
			 });

} // namespace
