// quilm on a pseudo-terminal, as at a console: everything rendered shows at
// once, in one write for each block read, messages land between the files'
// text, the picture is whole before the pause, which waits for a typed
// character, a signal leaves the terminal in normal text, and what counts
// as a terminal is standard output alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "cells.h"
#include "names.h"
#include "quilm_process.h"

namespace {

using namespace std::chrono_literals;

// Every standard stream on the terminal.
const Conditions on_terminal = {.input_is = Stdin::terminal,
				.errors_on_terminal = true,
				.output = Stdout::terminal};
// Standard output into a file, the rest on the terminal.
const Conditions output_into_a_file = {.input_is = Stdin::terminal,
				       .errors_on_terminal = true};
// Standard error alone on the terminal, so that what a message looks like
// there is seen to follow that stream and no other.
const Conditions only_errors_on_terminal = {.errors_on_terminal = true};

// The write end of the FIFO, once quilm has opened its read end; -1 when
// it has not after limit, as when quilm never started.
int open_writer(const std::string &fifo,
		std::chrono::milliseconds limit = 5000ms)
{
	const auto deadline = std::chrono::steady_clock::now() + limit;
	for (;;) {
		const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
		if (fd >= 0) {
			fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
			return fd;
		}
		if (errno != ENXIO ||
		    std::chrono::steady_clock::now() > deadline)
			return -1;
		std::this_thread::sleep_for(2ms);
	}
}

void write_all(int fd, const std::string &bytes)
{
	ASSERT_EQ(write(fd, bytes.data(), bytes.size()),
		  static_cast<ssize_t>(bytes.size()));
}

// Messages land where they happen: between the files' text, and after the
// start-up sequence, not before it, where the erase would wipe them.
TEST(Terminal, MessagesLandBetweenTheFilesText)
{
	const RunDirectories run({{"a", row("first")}, {"b", row("second")}},
				 "");
	QuilmProcess quilm(run, {"-a", "x", "a", "missing", "b"}, on_terminal);
	const std::string expected =
		TERMINAL_START HOME "Can't open x\nfirst\n"
				    "Can't open missing\nsecond\n" RESET;
	EXPECT_EQ(quilm.read_until(expected), expected);
	quilm.type("x\n");
	EXPECT_EQ(quilm.status_within(5000ms), 1);
}

TEST(Terminal, PictureIsWholeBeforeThePause)
{
	const RunDirectories run(
		{{"menu", row(" File  Edit ", 0x70) + row("ready", 0x0F)}}, "");
	QuilmProcess quilm(run, {"-a", "menu"}, on_terminal);
	const std::string picture = TERMINAL_START HOME RESET REVERSE
		" File  Edit\n" RESET BOLD "ready\n" RESET;
	EXPECT_EQ(quilm.read_until(picture), picture);

	EXPECT_EQ(quilm.status_within(300ms), -1) << "did not wait";
	quilm.type("\n");
	EXPECT_EQ(quilm.status_within(300ms), -1)
		<< "an empty line ended the wait";
	quilm.type("x\n");
	EXPECT_EQ(quilm.status_within(5000ms), 0);
}

// count rows of plain text, and the lines a terminal shows of them.
std::string text_rows(int count, const std::string &text)
{
	std::string rows;
	for (int i = 0; i < count; ++i)
		rows += row(text + std::to_string(i));
	return rows;
}

std::string text_lines(int count, const std::string &text)
{
	std::string lines;
	for (int i = 0; i < count; ++i)
		lines += text + std::to_string(i) + "\n";
	return lines;
}

struct PictureOnItsScreen {
	const char *name;
	std::vector<Fixture> fixtures;
	std::vector<std::string> args;
	int screen_rows;
	int screen_columns;
	// What the terminal shows of the picture, from the start-up sequence
	// to the reset before the wait.
	std::string shown;
	bool errors_on_terminal = true;
};

void PrintTo(const PictureOnItsScreen &picture, std::ostream *os)
{
	*os << picture.name;
}

const std::vector<Fixture> rows_25 = {{"25", text_rows(25, "r")}};
const std::vector<Fixture> rows_24 = {{"24", text_rows(24, "r")}};
const std::vector<Fixture> rows_12_and_13 = {{"12", text_rows(12, "a")},
					     {"13", text_rows(13, "b")}};
const std::string lines_24 = text_lines(24, "r");
const std::string lines_25 = text_lines(25, "r");
const std::string lines_12_and_13 = text_lines(12, "a") + text_lines(13, "b");

// Everything but its last byte, a line end.
std::string but_the_line_end(const std::string &lines)
{
	return lines.substr(0, lines.size() - 1);
}

// clang-format off
const PictureOnItsScreen pictures_on_their_screens[] = {
	{"rows_25_on_80x25", rows_25, {"-a", "25"}, 25, 80,
	 but_the_line_end(lines_25)},
	{"rows_24_on_80x25", rows_24, {"-a", "24"}, 25, 80, lines_24},
	{"rows_25_on_80x26", rows_25, {"-a", "25"}, 26, 80, lines_25},
	{"rows_25_on_132x25", rows_25, {"-a", "25"}, 25, 132,
	 but_the_line_end(lines_25)},
	// Rows wrap there: what the screen shows is not the line ends' count.
	{"rows_25_on_79x25", rows_25, {"-a", "25"}, 25, 79, lines_25},
	{"two_files_on_80x25", rows_12_and_13, {"-a", "12", "13"}, 25, 80,
	 but_the_line_end(lines_12_and_13)},
	// The messages take lines of the screen ...
	{"message_and_rows_24_on_80x25", rows_24, {"-a", "missing", "24"},
	 25, 80, "Can't open missing\n" + but_the_line_end(lines_24)},
	{"message_between_files_on_80x25", {{"12", text_rows(12, "a")},
					    {"12b", text_rows(12, "b")}},
	 {"-a", "12", "missing", "12b"}, 25, 80,
	 text_lines(12, "a") + "Can't open missing\n" +
		 but_the_line_end(text_lines(12, "b"))},
	// ... only where they are on the screen ...
	{"message_elsewhere_and_rows_24_on_80x25", rows_24,
	 {"-a", "missing", "24"}, 25, 80, lines_24, false},
	// ... and one after the picture ends its line, as every message does.
	{"message_after_rows_24_on_80x25", rows_24, {"-a", "24", "missing"},
	 25, 80, lines_24 + "Can't open missing\n"},
	// A height the system cannot tell leaves room below.
	{"rows_25_on_a_screen_of_no_size", rows_25, {"-a", "25"}, 0, 0,
	 lines_25},
};
// clang-format on

class PictureOnAScreen : public testing::TestWithParam<PictureOnItsScreen> {};

// The line end after the last row is left out where it would scroll the
// picture's first row off the screen, and nowhere else; the wait follows
// as ever.
TEST_P(PictureOnAScreen, KeepsItsFirstRow)
{
	const PictureOnItsScreen &picture = GetParam();
	const RunDirectories run(picture.fixtures, "");
	QuilmProcess quilm(run, picture.args,
			   {.input_is = Stdin::terminal,
			    .errors_on_terminal = picture.errors_on_terminal,
			    .output = Stdout::terminal,
			    .screen_rows = picture.screen_rows,
			    .screen_columns = picture.screen_columns});
	const std::string shown = TERMINAL_START HOME + picture.shown + RESET;
	EXPECT_EQ(quilm.read_until(shown), shown);
	quilm.type("x\n");
	const bool missing = std::find(picture.args.begin(), picture.args.end(),
				       "missing") != picture.args.end();
	EXPECT_EQ(quilm.status_within(5000ms), missing ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
	Screens, PictureOnAScreen, testing::ValuesIn(pictures_on_their_screens),
	[](const testing::TestParamInfo<PictureOnItsScreen> &test) {
		return std::string(test.param.name);
	});

// A row shows as soon as it has been read, while the writer of a FIFO
// still holds the rest back.
TEST(Terminal, RowsShowAsTheyArrive)
{
	const RunDirectories run({}, "");
	const std::string fifo = run.files.path() + "/fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	QuilmProcess quilm(run, {"-a", "fifo"}, on_terminal);
	const int writer = open_writer(fifo);
	ASSERT_GE(writer, 0) << "quilm did not open the FIFO";
	const std::string first = row("first", 0x70) + cells("sec", 0x70);
	write_all(writer, first);
	const std::string shown = TERMINAL_START HOME RESET REVERSE "first\n";
	EXPECT_EQ(quilm.read_until(shown), shown);

	const std::string rest = cells("ond" + std::string(74, ' '), 0x70);
	write_all(writer, rest);
	close(writer);
	const std::string picture = shown + "second\n" RESET;
	EXPECT_EQ(quilm.read_until(picture), picture);
	quilm.type("x\n");
	EXPECT_EQ(quilm.status_within(5000ms), 0);
}

// Whether the picture is put at the top left is asked of standard output
// alone: a file gets the start-up sequence as it is, even when the input
// and the messages are on a terminal ...
TEST(Terminal, OutputToAFileFromATerminalGetsNoCursorHome)
{
	const RunDirectories run({{"hi", row("hi")}}, "");
	QuilmProcess quilm(run, {"-a", "hi"}, output_into_a_file);
	quilm.type("x\n");
	EXPECT_EQ(quilm.status_within(5000ms), 0);
	EXPECT_EQ(run.streams.read("stdout"), START "hi\n" RESET);
}

// ... and output on a terminal gets it, even when neither the input nor
// the messages are there.
TEST(Terminal, OutputOnATerminalGetsTheCursorHomeWhateverElseIsFiles)
{
	const RunDirectories run({{"hi", row("hi")}}, "x\n");
	QuilmProcess quilm(run, {"-a", "hi", "missing"},
			   {.output = Stdout::terminal});
	const std::string picture = TERMINAL_START HOME "hi\n" RESET;
	EXPECT_EQ(quilm.read_until(picture), picture);
	EXPECT_EQ(quilm.status_within(5000ms), 1);
	EXPECT_EQ(run.streams.read("stderr"), "Can't open missing\n");
}

// The incomplete last row of a file shows before the next file is opened,
// however long that takes: here a FIFO whose writer comes late.
TEST(Terminal, IncompleteRowShowsBeforeTheNextFileOpens)
{
	const RunDirectories run({{"part", cells("part", 0x07)}}, "");
	const std::string fifo = run.files.path() + "/fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	QuilmProcess quilm(run, {"-a", "part", "fifo"}, on_terminal);
	const std::string shown = TERMINAL_START HOME "part";
	EXPECT_EQ(quilm.read_until(shown), shown);

	const int writer = open_writer(fifo);
	ASSERT_GE(writer, 0) << "quilm did not open the FIFO";
	const std::string rest = row("ial");
	write_all(writer, rest);
	close(writer);
	const std::string picture = shown + "ial\n" RESET;
	EXPECT_EQ(quilm.read_until(picture), picture);
	quilm.type("x\n");
	EXPECT_EQ(quilm.status_within(5000ms), 0);
}

// The write calls a process has made and the bytes they took, as the
// system counts them; -1 where it does not.
struct Writes {
	long calls = -1;
	long bytes = -1;
};

Writes writes_of(pid_t pid)
{
	std::ifstream io("/proc/" + std::to_string(pid) + "/io");
	Writes writes;
	std::string key;
	long value = 0;
	while (io >> key >> value) {
		if (key == "syscw:")
			writes.calls = value;
		else if (key == "wchar:")
			writes.bytes = value;
	}
	return writes;
}

// Whether the process sleeps, as it does in the wait over the picture.
bool sleeping(pid_t pid)
{
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string number;
	std::string name;
	char state = 0;
	stat >> number >> name >> state;
	return state == 'S';
}

// The writes quilm has made once all bytes of its picture are written
// and it waits for a key: the count goes up only after a write's bytes
// have gone, so a picture seen whole is not yet enough.
Writes writes_before_the_wait(pid_t pid, std::size_t bytes)
{
	const auto deadline = std::chrono::steady_clock::now() + 5s;
	Writes writes = writes_of(pid);
	while (writes.bytes >= 0 &&
	       (writes.bytes < static_cast<long>(bytes) || !sleeping(pid)) &&
	       std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(2ms);
		writes = writes_of(pid);
	}
	return writes;
}

// quilm reads an image 64 KiB at a time; this one takes ten reads, and
// its lines, 81 bytes each, make about 33 KiB for each read: less than a
// terminal's block, and enough 512-byte blocks that a block one byte
// shorter would make more of them.
constexpr std::size_t input_block = 64 * 1024;
const std::string long_image = repeated(row(std::string(80, '#')), 4000);
const std::string long_image_lines =
	repeated(std::string(80, '#') + "\n", 4000) + RESET;

// A terminal gets one write for every block of input rendered, all that
// block made, and one for the end of the picture: far fewer and larger
// writes than a file's, each as soon as there is something to show ...
TEST(TerminalWrites, OnePerBlockOfInput)
{
	const RunDirectories run({{"long", long_image}}, "");
	QuilmProcess quilm(run, {"-a", "long"}, on_terminal);
	const std::string picture = TERMINAL_START HOME + long_image_lines;
	ASSERT_EQ(quilm.read_until(picture), picture);
	const Writes writes =
		writes_before_the_wait(quilm.pid(), picture.size());
	if (writes.calls < 0)
		GTEST_SKIP() << "the system counts no write calls";
	const std::size_t blocks =
		(long_image.size() + input_block - 1) / input_block;
	EXPECT_EQ(writes.calls, static_cast<long>(blocks + 1));
	EXPECT_EQ(writes.bytes, static_cast<long>(picture.size()));
	quilm.type("x\n");
	EXPECT_EQ(quilm.status_within(5000ms), 0);
}

// ... and a file blocks of exactly 512 bytes, the last one short, even
// when the input and the messages are on a terminal.
TEST(TerminalWrites, FileGetsBlocksOf512Bytes)
{
	const RunDirectories run({{"long", long_image}}, "");
	QuilmProcess quilm(run, {"-a", "long"}, output_into_a_file);
	const std::string picture = START + long_image_lines;
	const Writes writes =
		writes_before_the_wait(quilm.pid(), picture.size());
	if (writes.calls < 0)
		GTEST_SKIP() << "the system counts no write calls";
	EXPECT_EQ(writes.calls,
		  static_cast<long>((picture.size() + 511) / 512));
	quilm.type("x\n");
	EXPECT_EQ(quilm.status_within(5000ms), 0);
	EXPECT_EQ(run.streams.read("stdout"), picture);
}

// A run ended from outside while -a draws ends as killed by the signal,
// so that the shell sees 130 for Ctrl-C, within a second whatever the
// terminal does; one that reads gets the reset as the last thing, on
// standard output, which leaves it in normal text.
struct Ending {
	const char *label;
	int signal_number;
	const char *keys; // typed to send it, or sent as by kill(1)
};

const Ending endings[] = {
	{"ctrl_c", SIGINT, "\x03"},
	{"sigint", SIGINT, nullptr},
	{"sigterm", SIGTERM, nullptr},
	{"sighup", SIGHUP, nullptr},
};

std::ostream &operator<<(std::ostream &stream, const Ending &ending)
{
	return stream << ending.label;
}

// What the terminal does with quilm's output when the signal comes.
enum class Terminal {
	reads,
	reads_nothing, // as a stalled ssh session
	paused,        // by Ctrl-S
	// Full when the signal comes, and read again a while later, as a
	// terminal busy elsewhere for a moment: the reset waits for room.
	// Some runs find room at once all the same: a pseudo-terminal can
	// free a little after the held up write has gone to sleep.
	reads_after_a_pause,
	// Paused when the signal comes and let go with Ctrl-Q a while later:
	// nothing can be written before, so the reset always waits for it.
	resumed,
};

// Whether the terminal takes what quilm writes to the end.
bool reads_to_the_end(Terminal terminal)
{
	return terminal == Terminal::reads ||
	       terminal == Terminal::reads_after_a_pause ||
	       terminal == Terminal::resumed;
}

std::ostream &operator<<(std::ostream &stream, Terminal terminal)
{
	switch (terminal) {
	case Terminal::reads:
		return stream << "reads";
	case Terminal::reads_nothing:
		return stream << "reads_nothing";
	case Terminal::paused:
		return stream << "paused";
	case Terminal::reads_after_a_pause:
		return stream << "reads_after_a_pause";
	case Terminal::resumed:
		return stream << "resumed";
	}
	return stream;
}

// Far more than the terminal holds unread: quilm is still drawing, held
// up by the terminal, when the signal comes. Every cell is in reverse
// video, so that the picture's only reset is at its start.
const std::string drawn_line(79, 'r');
const std::string big_picture =
	repeated(row(drawn_line, 0x70), 20000) + row("END", 0x70);
const std::string picture_start =
	TERMINAL_START HOME RESET REVERSE + drawn_line + "\n";

// Reads everything quilm shows, up to the terminal's closing when it has
// gone, and expects the reset as the last thing, halfway through the
// picture.
void expect_reset_last(QuilmProcess &quilm)
{
	const std::string shown = quilm.read_until("not shown");
	EXPECT_EQ(shown.find("END"), std::string::npos)
		<< "the picture was whole before the signal came";
	EXPECT_EQ(shown.find(RESET, picture_start.size()), shown.size() - 4)
		<< "the terminal was left as the picture left it";
}

// Waits until the process has been asleep, its writes stopped, for a
// while: held up by a terminal that takes nothing more.
void wait_until_held_up(pid_t pid)
{
	const auto deadline = std::chrono::steady_clock::now() + 5s;
	long written = -1;
	while (std::chrono::steady_clock::now() < deadline) {
		const long now = writes_of(pid).bytes;
		if (now == written && sleeping(pid))
			return;
		written = now;
		std::this_thread::sleep_for(50ms);
	}
}

// Pauses the terminal with Ctrl-S, as a user does, and waits until quilm
// is held up by it, whatever it had written before.
void pause_output(QuilmProcess &quilm)
{
	quilm.type("\x13");
	quilm.read_until("not shown", 200ms);
	wait_until_held_up(quilm.pid());
}

class EndedWhileDrawing
    : public testing::TestWithParam<std::tuple<Ending, Terminal>> {};

TEST_P(EndedWhileDrawing, EndsAtOnce)
{
	const auto [ending, terminal] = GetParam();
	const RunDirectories run({{"big", big_picture}}, "");
	// Standard error in a file: the reset is for standard output's
	// terminal, and the file gets nothing.
	QuilmProcess quilm(run, {"-a", "big"},
			   {.input_is = Stdin::terminal,
			    .output = Stdout::terminal,
			    .time_limit = 1s});
	ASSERT_EQ(
		quilm.read_until(picture_start).substr(0, picture_start.size()),
		picture_start);
	if (terminal == Terminal::paused || terminal == Terminal::resumed)
		pause_output(quilm);
	else if (terminal != Terminal::reads)
		wait_until_held_up(quilm.pid());
	if (ending.keys != nullptr)
		quilm.type(ending.keys);
	else
		quilm.send(ending.signal_number);
	// Well within the reset's wait for room, and far longer than it
	// takes to find the terminal full.
	if (terminal == Terminal::reads_after_a_pause ||
	    terminal == Terminal::resumed)
		std::this_thread::sleep_for(100ms);
	// A typed Ctrl-C has let the terminal go already, as the terminal
	// does with the keys that send a signal.
	if (terminal == Terminal::resumed && ending.keys == nullptr)
		quilm.type("\x11");
	if (reads_to_the_end(terminal))
		expect_reset_last(quilm);
	// Within the second of the limit from here.
	const Outcome outcome = quilm.finish();
	EXPECT_FALSE(outcome.timed_out) << "still running a second later";
	EXPECT_EQ(outcome.status, -1);
	EXPECT_EQ(outcome.signal, ending.signal_number);
	EXPECT_EQ(outcome.err, "");
}

INSTANTIATE_TEST_SUITE_P(
	Signals, EndedWhileDrawing,
	testing::Combine(testing::ValuesIn(endings),
			 testing::Values(Terminal::reads,
					 Terminal::reads_nothing,
					 Terminal::paused,
					 Terminal::reads_after_a_pause,
					 Terminal::resumed)),
	[](const testing::TestParamInfo<EndedWhileDrawing::ParamType> &test) {
		std::ostringstream name;
		name << std::get<0>(test.param).label << "_"
		     << std::get<1>(test.param);
		return name.str();
	});

// A second ending signal while the first is handled changes nothing: the
// first ends the run, within the second. Each second signal here has a
// lower number than the first, and is sent to the thread, beside the
// first one the handler raises again: so it would be taken first, unless
// the handler has dropped it.
TEST(EndedWhileDrawing, SecondSignalLeavesTheFirstToEndTheRun)
{
	for (const auto &[first, second] :
	     {std::pair{SIGTERM, SIGINT}, std::pair{SIGTERM, SIGHUP},
	      std::pair{SIGINT, SIGHUP}}) {
		SCOPED_TRACE(testing::Message()
			     << "signal " << first << ", then " << second);
		const RunDirectories run({{"big", big_picture}}, "");
		QuilmProcess quilm(run, {"-a", "big"},
				   {.input_is = Stdin::terminal,
				    .output = Stdout::terminal,
				    .time_limit = 1s});
		ASSERT_NE(quilm.read_until(picture_start).find(picture_start),
			  std::string::npos);
		// The terminal is paused, so that the handler of the first is
		// still waiting to write the reset when the second comes.
		pause_output(quilm);
		quilm.send(first);
		std::this_thread::sleep_for(100ms);
		quilm.send_to_thread(second);
		const Outcome outcome = quilm.finish();
		EXPECT_FALSE(outcome.timed_out);
		EXPECT_EQ(outcome.signal, first);
	}
}

// A signal ignored when quilm started, as under nohup or trap '', stays
// ignored: the picture is drawn to its end, and the wait ends as ever.
class IgnoredAtStart : public testing::TestWithParam<int> {};

TEST_P(IgnoredAtStart, DrawsOn)
{
	const int ignored = GetParam();
	const RunDirectories run({{"big", big_picture}}, "");
	QuilmProcess quilm(run, {"-a", "big"},
			   {.input_is = Stdin::terminal,
			    .errors_on_terminal = true,
			    .output = Stdout::terminal,
			    .ignored_signals = {ignored}});
	ASSERT_NE(quilm.read_until(picture_start).find(picture_start),
		  std::string::npos);
	quilm.send(ignored);
	const std::string end = "END\n" RESET;
	const std::string shown = quilm.read_until(end, 20s);
	EXPECT_EQ(
		shown.substr(shown.size() - std::min(shown.size(), end.size())),
		end)
		<< "the picture was not drawn to its end";
	quilm.type("x\n");
	EXPECT_EQ(quilm.status_within(5000ms), 0);
}

// The other ending signals still leave the terminal in normal text and
// end the run as killed by them.
TEST_P(IgnoredAtStart, OthersStillResetTheTerminal)
{
	const int ignored = GetParam();
	for (const int sent : {SIGINT, SIGTERM, SIGHUP}) {
		if (sent == ignored)
			continue;
		SCOPED_TRACE(testing::Message() << "signal " << sent);
		const RunDirectories run({{"big", big_picture}}, "");
		QuilmProcess quilm(run, {"-a", "big"},
				   {.input_is = Stdin::terminal,
				    .output = Stdout::terminal,
				    .ignored_signals = {ignored},
				    .time_limit = 1s});
		ASSERT_NE(quilm.read_until(picture_start).find(picture_start),
			  std::string::npos);
		quilm.send(sent);
		expect_reset_last(quilm);
		const Outcome outcome = quilm.finish();
		EXPECT_FALSE(outcome.timed_out);
		EXPECT_EQ(outcome.signal, sent);
	}
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredAtStart,
			 testing::Values(SIGINT, SIGHUP),
			 [](const testing::TestParamInfo<int> &test) {
				 return std::string(test.param == SIGINT
							    ? "sigint"
							    : "sighup");
			 });

// Into a file, a signal changes nothing: the file holds the picture as
// written before the wait, and no reset is added.
TEST(Terminal, SignalLeavesAFileAsItWas)
{
	const RunDirectories run({{"hi", row("hi")}}, "");
	QuilmProcess quilm(run, {"-a", "hi"}, output_into_a_file);
	const std::string picture = START "hi\n" RESET;
	const auto deadline = std::chrono::steady_clock::now() + 5s;
	while (run.streams.read("stdout") != picture &&
	       std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(2ms);
	quilm.send(SIGTERM);
	const Outcome outcome = quilm.finish();
	EXPECT_EQ(outcome.signal, SIGTERM);
	EXPECT_EQ(outcome.out, picture);
}

// A name in a message on a terminal can neither drive it nor break the
// line: its controls and the bytes that are not UTF-8 show as "?".
class NameOnATerminal : public testing::TestWithParam<ShownName> {};

TEST_P(NameOnATerminal, ShowsNoControls)
{
	const ShownName &n = GetParam();
	const RunDirectories run({}, "");
	QuilmProcess quilm(run, {n.name}, only_errors_on_terminal);
	const std::string message = "Can't open " + n.shown + "\n";
	EXPECT_EQ(quilm.read_until(message), message);
	EXPECT_EQ(quilm.status_within(5000ms), 1);
}

INSTANTIATE_TEST_SUITE_P(Names, NameOnATerminal, testing::ValuesIn(shown_names),
			 [](const testing::TestParamInfo<ShownName> &test) {
				 return std::string(test.param.label);
			 });

} // namespace
