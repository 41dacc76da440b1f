// quilm.exe on a Windows console: its mode set for -a and put back, also
// after Ctrl-C, left alone when standard output is a file, and messages
// that read there as they do in a file. The tests need a console of their
// own, which wine gives a program on a pseudo-terminal: ctest runs them so
// as Console.OnAPseudoTerminal, and elsewhere they skip.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cells.h"
#include "console.h"
#include "run_quilm.h"

namespace {

using namespace std::chrono_literals;

constexpr DWORD virtual_terminal = ENABLE_VIRTUAL_TERMINAL_PROCESSING;

// Ctrl-C reaches every program on the console: the tests stay.
BOOL WINAPI stay(DWORD /*event*/)
{
	return TRUE;
}

class ConsoleTest : public testing::Test {
protected:
	void SetUp() override
	{
		if (const char *lacking = unsupported_here(
			    {}, {}, {.output = Stdout::terminal}))
			GTEST_SKIP()
				<< "no " << lacking
				<< ": these tests run on a pseudo-terminal";
		SetConsoleCtrlHandler(stay, TRUE);
		mode_before_ = console_.mode();
	}

	Console console_;
	DWORD mode_before_ = 0;
	const std::vector<Fixture> menu_ = {{"menu", row("menu", 0x70)}};
};

// The console is asked for escape sequences while the picture is shown,
// through standard output's handle, and gets its mode back at the end.
TEST_F(ConsoleTest, ModeIsSetForThePictureAndPutBackAfter)
{
	DWORD during = 0;
	const Outcome outcome =
		run_quilm(menu_, {"-a", "menu"},
			  {.output = Stdout::terminal,
			   .while_running = [&](const std::string &) {
				   during =
					   console_.mode_with(virtual_terminal);
			   }});
	EXPECT_EQ(during, mode_before_ | virtual_terminal);
	EXPECT_EQ(console_.mode(), mode_before_) << "the mode was not put back";
	EXPECT_EQ(outcome.status, 0);
	EXPECT_EQ(outcome.err, "");
}

// Runs quilm -a on the console, with input that never ends, and sends it
// event once the picture is up; ending, if given, gets how long the run
// took to end after that.
Outcome interrupted_by(DWORD event, const Console &console,
		       const std::vector<Fixture> &fixtures,
		       std::chrono::steady_clock::duration *ending = nullptr)
{
	std::chrono::steady_clock::time_point sent;
	console.clear();
	std::thread interrupt([&] {
		// The picture is drawn once the handler is in place.
		console.mode_with(virtual_terminal);
		for (auto waited = 0ms; waited < 5000ms; waited += 10ms) {
			const std::vector<std::string> rows = console.rows();
			if (std::any_of(rows.begin(), rows.end(),
					[](const std::string &text) {
						return text.find("menu") !=
						       std::string::npos;
					}))
				break;
			std::this_thread::sleep_for(10ms);
		}
		sent = std::chrono::steady_clock::now();
		GenerateConsoleCtrlEvent(event, 0);
	});
	const Outcome outcome = run_quilm(fixtures, {"-a", "menu"},
					  {.input_is = Stdin::open_pipe,
					   .output = Stdout::terminal,
					   .time_limit = 10s});
	const auto ended = std::chrono::steady_clock::now();
	interrupt.join();
	if (ending != nullptr)
		*ending = ended - sent;
	return outcome;
}

// Ctrl-C ends the wait, and the console still gets its mode back.
TEST_F(ConsoleTest, ModeIsPutBackAfterCtrlC)
{
	const Outcome outcome = interrupted_by(CTRL_C_EVENT, console_, menu_);
	EXPECT_FALSE(outcome.timed_out) << "Ctrl-C did not end the wait";
	EXPECT_EQ(console_.mode(), mode_before_) << "the mode was not put back";
}

// Ctrl-C in the wait, when no write is under way, ends the run at once:
// the handler waits for a write, not for its time to run out. A loaded
// machine may be slow at any one run, so a few are tried, and one that
// ends within half a second is enough; a handler that waits its whole
// second is slower at every one.
TEST_F(ConsoleTest, CtrlCEndsTheRunPromptly)
{
	std::vector<long long> took;
	for (int run = 0; run < 5; ++run) {
		std::chrono::steady_clock::duration ending{};
		const Outcome outcome =
			interrupted_by(CTRL_C_EVENT, console_, menu_, &ending);
		ASSERT_FALSE(outcome.timed_out)
			<< "Ctrl-C did not end the wait";
		took.push_back(
			std::chrono::duration_cast<std::chrono::milliseconds>(
				ending)
				.count());
		if (ending < 500ms)
			return;
	}
	ADD_FAILURE() << "every run took longer than half a second to end "
			 "after Ctrl-C, in milliseconds: "
		      << testing::PrintToString(took);
}

// Ctrl-Break too, where the system can send it.
TEST_F(ConsoleTest, ModeIsPutBackAfterCtrlBreak)
{
	// The tests themselves receive it first, and stay.
	if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0))
		GTEST_SKIP() << "this system cannot send Ctrl-Break to the "
				"console (wine's GenerateConsoleCtrlEvent "
				"refuses it)";
	const Outcome outcome =
		interrupted_by(CTRL_BREAK_EVENT, console_, menu_);
	EXPECT_FALSE(outcome.timed_out) << "Ctrl-Break did not end the wait";
	EXPECT_EQ(console_.mode(), mode_before_) << "the mode was not put back";
}

// The console's screen, for one look at it; the caller closes it.
HANDLE open_console_output()
{
	return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
			   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
			   OPEN_EXISTING, 0, nullptr);
}

// The last count characters before the console's cursor, in UTF-8, each
// row running on into the next as the console wraps them.
std::string text_before_cursor(long count)
{
	const HANDLE output = open_console_output();
	CONSOLE_SCREEN_BUFFER_INFO info{};
	GetConsoleScreenBufferInfo(output, &info);
	const long width = info.dwSize.X;
	const long cursor =
		info.dwCursorPosition.Y * width + info.dwCursorPosition.X;
	const long start = std::max(0L, cursor - count);
	std::wstring text(static_cast<std::size_t>(cursor - start), L' ');
	DWORD read = 0;
	ReadConsoleOutputCharacterW(output, text.data(),
				    static_cast<DWORD>(text.size()),
				    COORD{static_cast<SHORT>(start % width),
					  static_cast<SHORT>(start / width)},
				    &read);
	CloseHandle(output);
	text.resize(read);
	return utf8_of(text);
}

// The rendition the console writes new text in, and that rendition set.
WORD console_attributes()
{
	const HANDLE output = open_console_output();
	CONSOLE_SCREEN_BUFFER_INFO info{};
	GetConsoleScreenBufferInfo(output, &info);
	CloseHandle(output);
	return info.wAttributes;
}

void set_console_attributes(WORD attributes)
{
	const HANDLE output = open_console_output();
	SetConsoleTextAttribute(output, attributes);
	CloseHandle(output);
}

const std::string menu_picture = START RESET REVERSE "menu\r\n" RESET;

// quilm -a into a file, interrupted by event in its wait. It sets no
// handler then, so it ends as event ends a program that leaves it to the
// system, and the file gets nothing more.
Outcome interrupted_in_a_file(DWORD event, const std::vector<Fixture> &fixtures)
{
	return run_quilm(
		fixtures, {"-a", "menu"},
		{.while_running = [&](const std::string &out_path) {
			const std::filesystem::path path = path_of(out_path);
			for (auto waited = 0ms; waited < 5000ms;
			     waited += 10ms) {
				if (read_file(out_path) == menu_picture)
					break;
				std::this_thread::sleep_for(10ms);
			}
			GenerateConsoleCtrlEvent(event, 0);
			// The input stays open until quilm has gone, when its
			// output opens with no sharing.
			for (auto waited = 0ms; waited < 5000ms;
			     waited += 10ms) {
				const HANDLE alone = CreateFileW(
					path.c_str(), GENERIC_READ, 0, nullptr,
					OPEN_EXISTING, 0, nullptr);
				if (alone != INVALID_HANDLE_VALUE) {
					CloseHandle(alone);
					break;
				}
				std::this_thread::sleep_for(10ms);
			}
		}});
}

// What the console holds after event (Ctrl-C or Ctrl-Break) came while a
// large picture of bold and reverse cells was drawing.
struct Interrupted {
	Outcome outcome;
	std::string text; // the last of it, before the cursor
	WORD normal;      // the rendition before quilm started
	WORD after;       // the rendition the console writes in afterwards
};

Interrupted interrupted_while_drawing(DWORD event, const Console &console)
{
	Interrupted interrupted{};
	interrupted.normal = console_attributes();
	const std::vector<Fixture> large = {
		{"menu", repeated(dense_row, 20000) + row("the end")}};
	console.clear();
	std::thread interrupt([&] {
		console.mode_with(virtual_terminal);
		for (auto waited = 0ms; waited < 5000ms; waited += 10ms) {
			if (text_before_cursor(1000).find('y') !=
			    std::string::npos)
				break;
			std::this_thread::sleep_for(10ms);
		}
		GenerateConsoleCtrlEvent(event, 0);
	});
	interrupted.outcome = run_quilm(large, {"-a", "menu"},
					{.input_is = Stdin::open_pipe,
					 .output = Stdout::terminal,
					 .time_limit = 30s});
	interrupt.join();
	interrupted.text = text_before_cursor(2000);
	interrupted.after = console_attributes();
	set_console_attributes(interrupted.normal);
	return interrupted;
}

// wine's console keeps the sequences in its text as they came, whatever
// its mode; one that interprets them shows only their effect.
bool keeps_sequences_as_text(const Interrupted &interrupted)
{
	return interrupted.text.find(REVERSE "y") != std::string::npos;
}

// event while the picture is drawing: the reset is the last thing on the
// console, so that the shell's next lines come out in normal text, and
// quilm ends as event ends any program.
void expect_normal_text_after(DWORD event, const Console &console,
			      DWORD mode_before)
{
	const Interrupted interrupted =
		interrupted_while_drawing(event, console);
	const std::string &text = interrupted.text;

	ASSERT_FALSE(interrupted.outcome.timed_out)
		<< "the event did not end the run";
	EXPECT_EQ(text.find("the end"), std::string::npos)
		<< "the picture was drawn to its end before the event came";
	// Where the console keeps the sequences as text, the last of them
	// can be read back.
	if (keeps_sequences_as_text(interrupted)) {
		const std::string tail = text.substr(
			text.size() - std::min<std::size_t>(text.size(), 40));
		EXPECT_TRUE(tail.ends_with(RESET))
			<< "the console got more after the reset: "
			<< testing::PrintToString(tail);
	} else {
		EXPECT_NE(text.find("xy"), std::string::npos)
			<< "nothing of the picture was drawn";
		EXPECT_EQ(interrupted.after, interrupted.normal)
			<< "not left in normal text";
	}
	const Outcome in_a_file =
		interrupted_in_a_file(event, {{"menu", row("menu", 0x70)}});
	EXPECT_EQ(in_a_file.out, menu_picture);
	EXPECT_EQ(interrupted.outcome.status, in_a_file.status)
		<< "quilm did not end as the event ends a program";
	EXPECT_EQ(console.mode(), mode_before) << "the mode was not put back";
}

TEST_F(ConsoleTest, CtrlCWhileDrawingEndsInNormalText)
{
	expect_normal_text_after(CTRL_C_EVENT, console_, mode_before_);
}

TEST_F(ConsoleTest, CtrlBreakWhileDrawingEndsInNormalText)
{
	// The tests themselves receive it first, and stay.
	if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0))
		GTEST_SKIP() << "this system cannot send Ctrl-Break to the "
				"console (wine's GenerateConsoleCtrlEvent "
				"refuses it)";
	expect_normal_text_after(CTRL_BREAK_EVENT, console_, mode_before_);
}

// The reset of Ctrl-C is written while the mode still asks for escape
// sequences, and only then does the mode go back: written after, it would
// be text, and the console would go on in the picture's last rendition.
TEST_F(ConsoleTest, ResetComesBeforeTheModeGoesBack)
{
	const Interrupted interrupted =
		interrupted_while_drawing(CTRL_C_EVENT, console_);
	ASSERT_FALSE(interrupted.outcome.timed_out)
		<< "Ctrl-C did not end the run";
	if (keeps_sequences_as_text(interrupted))
		GTEST_SKIP() << "this console (wine's) keeps escape sequences "
				"as text whatever its mode, so it shows no "
				"difference between a reset written before "
				"the mode goes back and one written after; a "
				"console that interprets them (Windows 10 and "
				"later) shows it by the rendition it writes "
				"in after Ctrl-C";
	EXPECT_NE(interrupted.text.find("xy"), std::string::npos)
		<< "nothing of the picture was drawn";
	EXPECT_EQ(interrupted.after, interrupted.normal)
		<< "the reset came as text, after the mode went back";
}

// Output into a file leaves the console as it is, even with the input and
// the messages on it.
TEST_F(ConsoleTest, ModeIsLeftAloneForAFile)
{
	const std::string picture = START RESET REVERSE "menu\r\n" RESET;
	DWORD during = 0;
	const Outcome outcome =
		run_quilm(menu_, {"-a", "menu"},
			  {.errors_on_terminal = true,
			   .while_running = [&](const std::string &out_path) {
				   for (auto waited = 0ms; waited < 5000ms;
					waited += 10ms) {
					   if (read_file(out_path) == picture)
						   break;
					   std::this_thread::sleep_for(10ms);
				   }
				   during = console_.mode();
			   }});
	EXPECT_EQ(outcome.out, picture);
	EXPECT_EQ(during, mode_before_);
	EXPECT_EQ(console_.mode(), mode_before_);
}

// A message on the console reads as it does in a file, once each, with
// the controls of a name made harmless.
TEST_F(ConsoleTest, MessagesReadAsInAFile)
{
	const std::vector<std::string> names = {"missing.scr",
						"\u0436\u0436.scr"};
	const Outcome into_a_file = run_quilm({}, names);
	console_.clear();
	std::vector<std::string> args = names;
	args.emplace_back("\x1b]2;t\x07\n.scr");
	const Outcome on_console =
		run_quilm({}, args, {.errors_on_terminal = true});
	EXPECT_EQ(into_a_file.err, "Can't open missing.scr\r\n"
				   "Can't open \u0436\u0436.scr\r\n");
	EXPECT_EQ(console_.rows(),
		  (std::vector<std::string>{"Can't open missing.scr",
					    "Can't open \u0436\u0436.scr",
					    "Can't open ?]2;t??.scr"}));
	EXPECT_EQ(on_console.err, "");
	EXPECT_EQ(on_console.status, 1);
}

// A message that would come after Ctrl-C waits for the end, as a write of
// the picture does: the reset stays the last thing on the console. Here
// the run writes nothing but messages, one for each of many names, when
// Ctrl-C comes.
TEST_F(ConsoleTest, NoMessageFollowsTheResetOfCtrlC)
{
	std::vector<std::string> args = {"-a"};
	for (int i = 1000; i < 2500; ++i)
		args.push_back("missing" + std::to_string(i));
	console_.clear();
	std::thread interrupt([&] {
		console_.mode_with(virtual_terminal);
		for (auto waited = 0ms; waited < 5000ms; waited += 10ms) {
			if (text_before_cursor(200).find("missing") !=
			    std::string::npos)
				break;
			std::this_thread::sleep_for(10ms);
		}
		GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
	});
	const Outcome outcome = run_quilm({}, args,
					  {.input_is = Stdin::open_pipe,
					   .errors_on_terminal = true,
					   .output = Stdout::terminal,
					   .time_limit = 30s});
	interrupt.join();
	const std::string text = text_before_cursor(200);

	ASSERT_FALSE(outcome.timed_out) << "Ctrl-C did not end the run";
	EXPECT_EQ(text.find("missing2499"), std::string::npos)
		<< "every message was written before Ctrl-C came";
	EXPECT_EQ(console_.mode(), mode_before_) << "the mode was not put back";
	// wine's console keeps the sequences in its text as they came; one
	// that interprets them shows no order of theirs.
	if (text.find(RESET) == std::string::npos)
		GTEST_SKIP() << "this console interprets escape sequences, so "
				"the reset's place cannot be read back";
	EXPECT_TRUE(text.ends_with(RESET))
		<< "the console got more after the reset: "
		<< testing::PrintToString(text);
}

// A message ends in CR LF, as every line on a console does. A console
// that moves to the next line's start on either shows no difference; one
// set not to process its output keeps both as characters, and so shows
// the line end as written.
TEST_F(ConsoleTest, MessagesEndInCrLf)
{
	ASSERT_TRUE(console_.set_mode(mode_before_ & ~ENABLE_PROCESSED_OUTPUT));
	console_.clear();
	const Outcome outcome =
		run_quilm({}, {"a.scr", "b.scr"}, {.errors_on_terminal = true});
	const std::string shown = text_before_cursor(80);
	console_.set_mode(mode_before_);
	const std::string messages = "Can't open a.scr\r\nCan't open b.scr\r\n";
	EXPECT_EQ(shown.substr(shown.size() -
			       std::min(shown.size(), messages.size())),
		  messages);
	EXPECT_EQ(outcome.status, 1);
}

// Messages go where standard error is, not where standard output is.
TEST_F(ConsoleTest, MessagesGoWhereStandardErrorIs)
{
	console_.clear();
	const Outcome outcome =
		run_quilm({}, {"missing.scr"}, {.output = Stdout::terminal});
	EXPECT_EQ(outcome.err, "Can't open missing.scr\r\n");
	EXPECT_EQ(console_.rows(), std::vector<std::string>{});
}

// The console's buffer and window set to a size for as long as it lives,
// and put back after: the window shrinks before the buffer does, and the
// buffer grows before the window does.
class ConsoleSize {
public:
	ConsoleSize(SHORT columns, SHORT buffer_rows, SHORT window_rows)
	    : output_(open_console_output())
	{
		GetConsoleScreenBufferInfo(output_, &before_);
		set_ = resize(output_, columns, buffer_rows, window_rows);
	}
	~ConsoleSize()
	{
		resize(output_, before_.dwSize.X, before_.dwSize.Y,
		       static_cast<SHORT>(before_.srWindow.Bottom -
					  before_.srWindow.Top + 1));
		CloseHandle(output_);
	}
	ConsoleSize(const ConsoleSize &) = delete;
	ConsoleSize &operator=(const ConsoleSize &) = delete;

	bool set() const { return set_; }

private:
	static bool resize(HANDLE output, SHORT columns, SHORT buffer_rows,
			   SHORT window_rows)
	{
		const SMALL_RECT corner{0, 0, 0, 0};
		const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1),
					static_cast<SHORT>(window_rows - 1)};
		SetConsoleWindowInfo(output, TRUE, &corner);
		return SetConsoleScreenBufferSize(
			       output, COORD{columns, buffer_rows}) &&
		       SetConsoleWindowInfo(output, TRUE, &window);
	}

	HANDLE output_;
	CONSOLE_SCREEN_BUFFER_INFO before_{};
	bool set_ = false;
};

// What the console window shows: the text of each of its rows, with the
// escape sequences that a console keeping them as text shows left out, and
// the cursor's row in the window.
struct WindowShown {
	std::vector<std::string> rows;
	int cursor_row = -1;
};

WindowShown window_shown()
{
	const HANDLE output = open_console_output();
	CONSOLE_SCREEN_BUFFER_INFO info{};
	GetConsoleScreenBufferInfo(output, &info);
	WindowShown shown;
	shown.cursor_row = info.dwCursorPosition.Y - info.srWindow.Top;
	for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom;
	     ++row) {
		std::wstring text(static_cast<std::size_t>(info.dwSize.X),
				  L' ');
		DWORD read = 0;
		ReadConsoleOutputCharacterW(output, text.data(),
					    static_cast<DWORD>(text.size()),
					    COORD{0, row}, &read);
		std::wstring plain;
		for (std::size_t at = 0; at < text.size(); ++at) {
			if (text[at] == L'\x1b' && at + 1 < text.size() &&
			    text[at + 1] == L'[') {
				at += 2;
				while (at < text.size() && !iswalpha(text[at]))
					++at;
				continue;
			}
			plain += text[at];
		}
		plain.erase(plain.find_last_not_of(L' ') + 1);
		shown.rows.push_back(utf8_of(plain));
	}
	CloseHandle(output);
	return shown;
}

struct PictureOnAConsole {
	const char *name;
	SHORT columns;
	SHORT buffer_rows;
	SHORT window_rows;
	int image_rows;
	// The image row at the window's top, and the cursor's row in the
	// window while quilm waits.
	int top_row;
	int cursor_row;
};

void PrintTo(const PictureOnAConsole &picture, std::ostream *os)
{
	*os << picture.name;
}

// The window's rows count, not the buffer's. The rows are short, as the
// sequences that wine's console shows as text make every row that carries
// one wider than it is, and a full row would split.
const PictureOnAConsole pictures_on_consoles[] = {
	{"rows_25_on_a_window_of_25_over_300", 100, 300, 25, 25, 0, 24},
	{"rows_25_on_a_buffer_of_25", 80, 25, 25, 25, 0, 24},
	{"rows_24_on_a_window_of_25", 100, 300, 25, 24, 0, 24},
	{"rows_25_on_a_window_of_26", 100, 300, 26, 25, 0, 25},
	// Rows wrap there, and the picture is left as it comes.
	{"rows_25_on_79_columns", 79, 300, 25, 25, 1, 24},
};

class PictureOnTheConsole
    : public ConsoleTest,
      public testing::WithParamInterface<PictureOnAConsole> {};

// quilm -a, with the wait's answer in a file: nothing is written after the
// wait, so the window as the run leaves it is the window at the wait. The
// line end after the last row is left out where it would scroll the first
// row out of the window.
TEST_P(PictureOnTheConsole, FirstRowStaysInTheWindow)
{
	const PictureOnAConsole &picture = GetParam();
	std::string image;
	std::vector<std::string> expected;
	for (int row = 0; row < picture.image_rows; ++row) {
		std::string text = "r";
		text += std::to_string(row);
		image += ::row(text);
		if (row >= picture.top_row)
			expected.push_back(text);
	}
	expected.resize(static_cast<std::size_t>(picture.window_rows));
	const ConsoleSize size(picture.columns, picture.buffer_rows,
			       picture.window_rows);
	ASSERT_TRUE(size.set()) << "the console cannot take this size";
	console_.clear();
	const Outcome outcome =
		run_quilm({{"rows", image}}, {"-a", "rows"},
			  {.input = "x\n", .output = Stdout::terminal});
	const WindowShown shown = window_shown();
	EXPECT_EQ(shown.rows, expected);
	EXPECT_EQ(shown.cursor_row, picture.cursor_row);
	EXPECT_EQ(outcome.status, 0);
	EXPECT_EQ(outcome.err, "");
}

// Under the console tests' name, which their entry runs on a console.
INSTANTIATE_TEST_SUITE_P(
	ConsoleTest, PictureOnTheConsole,
	testing::ValuesIn(pictures_on_consoles),
	[](const testing::TestParamInfo<PictureOnAConsole> &test) {
		return std::string(test.param.name);
	});

} // namespace
