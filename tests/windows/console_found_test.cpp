// quilm.exe on a console as the user left it: a mode that already has
// virtual terminal processing stays so, and a message lands on the screen
// after the text written before it. Like the other console tests these
// need a console of their own: ctest runs them on a pseudo-terminal as
// Console.AsFound, and elsewhere they skip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells.h"
#include "console.h"
#include "run_quilm.h"

namespace {

class ConsoleAsFound : public testing::Test {
protected:
	void SetUp() override
	{
		if (const char *lacking = unsupported_here(
			    {}, {}, {.output = Stdout::terminal}))
			GTEST_SKIP()
				<< "no " << lacking
				<< ": these tests run on a pseudo-terminal";
		mode_before_ = console_.mode();
	}
	void TearDown() override { console_.set_mode(mode_before_); }

	Console console_;
	DWORD mode_before_ = 0;
};

// A console that interprets escape sequences before quilm starts (mode 7,
// as a program before it may leave it) does so after quilm too.
TEST_F(ConsoleAsFound, ModeWithVirtualTerminalProcessingStays)
{
	const DWORD found = ENABLE_PROCESSED_OUTPUT |
			    ENABLE_WRAP_AT_EOL_OUTPUT |
			    ENABLE_VIRTUAL_TERMINAL_PROCESSING;
	ASSERT_TRUE(console_.set_mode(found));
	ASSERT_EQ(console_.mode(), found);
	const Outcome outcome =
		run_quilm({{"menu", row("menu", 0x70)}}, {"-a", "menu"},
			  {.output = Stdout::terminal});
	EXPECT_EQ(console_.mode(), found);
	EXPECT_EQ(outcome.status, 0);
	EXPECT_EQ(outcome.err, "");
}

// What the console shows after the last erase, without escape sequences,
// row by row. Windows' console acts on the sequences; wine's keeps them as
// text, and there the last erase is found in that text.
std::vector<std::string> since_the_erase(const std::vector<std::string> &rows)
{
	std::string screen;
	for (const std::string &row : rows)
		screen += row + "\n";
	const std::size_t erase = screen.rfind(TERMINAL_START);
	if (erase != std::string::npos)
		screen.erase(0, erase);
	std::vector<std::string> shown(1);
	for (std::size_t i = 0; i < screen.size(); ++i) {
		if (screen[i] == '\n') {
			shown.emplace_back();
		} else if (screen[i] == '\x1b' && i + 1 < screen.size() &&
			   screen[i + 1] == '[') {
			for (i += 2; i < screen.size() &&
				     (screen[i] < '@' || screen[i] > '~');)
				++i;
		} else {
			shown.back() += screen[i];
		}
	}
	shown.pop_back(); // after the last row's end
	return shown;
}

struct ConsoleRun {
	std::vector<std::string> args;
	std::vector<std::string> rows; // what the console shows after it
};

// Standard output and standard error both on the console: each message
// comes after the text written before it, the erase of -a included, so
// that no erase wipes it.
TEST_F(ConsoleAsFound, MessageLandsAfterTheTextBeforeIt)
{
	const std::vector<Fixture> fixtures = {{"menu", row("menu", 0x70)},
					       {"dialog", row("dialog")}};
	const ConsoleRun runs[] = {
		{{"menu", "missing", "dialog"},
		 {"menu", "Can't open missing", "dialog"}},
		{{"-a", "menu", "missing", "dialog"},
		 {"menu", "Can't open missing", "dialog"}},
		{{"-a", "menu", "missing"}, {"menu", "Can't open missing"}},
		// The erase is still waiting to be written when the first
		// message comes.
		{{"-a", "missing", "menu"}, {"Can't open missing", "menu"}},
	};
	for (const ConsoleRun &run : runs) {
		console_.clear();
		const Outcome outcome = run_quilm(fixtures, run.args,
						  {.errors_on_terminal = true,
						   .output = Stdout::terminal});
		EXPECT_EQ(since_the_erase(console_.rows()), run.rows)
			<< run.args.size() << " arguments";
		EXPECT_EQ(outcome.status, 1);
	}
}

} // namespace
