// quilm on a pseudo-terminal, as at a console: everything rendered shows at
// once, messages land between the files' text, the picture is whole before
// the pause, which waits for a typed character, and what counts as a
// terminal is standard output alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "cells.h"
#include "names.h"
#include "run_quilm.h"

namespace {

using namespace std::chrono_literals;

// Standard streams that are files in the run's directory instead of the
// terminal, where a name is given.
struct Redirections {
	std::string input;
	std::string output;
	std::string errors;
};

// quilm running with its standard streams on one terminal, which shows its
// bytes as written: no echo, no LF to CR LF.
class TerminalRun {
public:
	TerminalRun(const ScratchDirectory &directory,
		    const std::vector<std::string> &args,
		    const Redirections &redirections = {})
	{
		child_ = forkpty(&master_, nullptr, nullptr, nullptr);
		if (child_ == 0) {
			termios settings{};
			tcgetattr(STDIN_FILENO, &settings);
			settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
			settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
			tcsetattr(STDIN_FILENO, TCSANOW, &settings);
			if (chdir(directory.path().c_str()) != 0)
				_exit(127);
			redirect(STDIN_FILENO, redirections.input, O_RDONLY);
			redirect(STDOUT_FILENO, redirections.output,
				 O_WRONLY | O_CREAT | O_TRUNC);
			redirect(STDERR_FILENO, redirections.errors,
				 O_WRONLY | O_CREAT | O_TRUNC);
			const std::vector<std::string> command =
				quilm_command(args);
			std::vector<char *> argv;
			for (const std::string &word : command)
				argv.push_back(
					const_cast<char *>(word.c_str()));
			argv.push_back(nullptr);
			execvp(argv[0], argv.data());
			_exit(127);
		}
	}

	~TerminalRun()
	{
		if (child_ > 0 && !exited_) {
			kill(child_, SIGKILL);
			waitpid(child_, nullptr, 0);
		}
		if (master_ >= 0)
			close(master_);
	}

	TerminalRun(const TerminalRun &) = delete;
	TerminalRun &operator=(const TerminalRun &) = delete;

	bool started() const { return child_ > 0; }

	// Everything the terminal shows until it holds expected or the time
	// is up.
	std::string read_until(const std::string &expected,
			       std::chrono::milliseconds limit = 5000ms)
	{
		const auto deadline = std::chrono::steady_clock::now() + limit;
		while (shown_.find(expected) == std::string::npos) {
			const auto left = std::chrono::duration_cast<
				std::chrono::milliseconds>(
				deadline - std::chrono::steady_clock::now());
			if (left <= 0ms)
				break;
			pollfd ready{master_, POLLIN, 0};
			if (poll(&ready, 1, static_cast<int>(left.count())) <=
			    0)
				break;
			char buffer[4096];
			const ssize_t count =
				read(master_, buffer, sizeof buffer);
			// Nothing more once the program has gone and closed
			// its side.
			if (count <= 0)
				break;
			shown_.append(buffer, static_cast<std::size_t>(count));
		}
		return shown_;
	}

	void type(const std::string &keys)
	{
		ASSERT_EQ(write(master_, keys.data(), keys.size()),
			  static_cast<ssize_t>(keys.size()));
	}

	// The exit status once the program has ended, or -1 while it still
	// runs after limit.
	int status_within(std::chrono::milliseconds limit)
	{
		const auto deadline = std::chrono::steady_clock::now() + limit;
		do {
			int status = 0;
			if (waitpid(child_, &status, WNOHANG) == child_) {
				exited_ = true;
				return WIFEXITED(status) ? WEXITSTATUS(status)
							 : -1;
			}
			std::this_thread::sleep_for(10ms);
		} while (std::chrono::steady_clock::now() < deadline);
		return -1;
	}

private:
	static void redirect(int target, const std::string &name, int flags)
	{
		if (name.empty())
			return;
		const int fd = open(name.c_str(), flags, 0600);
		if (fd < 0 || dup2(fd, target) < 0)
			_exit(127);
		close(fd);
	}

	int master_ = -1;
	pid_t child_ = -1;
	bool exited_ = false;
	std::string shown_;
};

void write_all(int fd, const std::string &bytes)
{
	ASSERT_EQ(write(fd, bytes.data(), bytes.size()),
		  static_cast<ssize_t>(bytes.size()));
}

// Messages land where they happen: between the files' text, and after the
// start-up sequence, not before it, where the erase would wipe them.
TEST(Terminal, MessagesLandBetweenTheFilesText)
{
	ScratchDirectory directory;
	directory.write({"a", row("first")});
	directory.write({"b", row("second")});
	TerminalRun run(directory, {"-a", "x", "a", "missing", "b"});
	ASSERT_TRUE(run.started());
	const std::string expected =
		TERMINAL_START HOME "Can't open x\nfirst\n"
				    "Can't open missing\nsecond\n" RESET;
	EXPECT_EQ(run.read_until(expected), expected);
	run.type("x\n");
	EXPECT_EQ(run.status_within(5000ms), 1);
}

TEST(Terminal, PictureIsWholeBeforeThePause)
{
	ScratchDirectory directory;
	directory.write(
		{"menu", row(" File  Edit ", 0x70) + row("ready", 0x0F)});
	TerminalRun run(directory, {"-a", "menu"});
	ASSERT_TRUE(run.started());
	const std::string picture = TERMINAL_START HOME RESET REVERSE
		" File  Edit\n" RESET BOLD "ready\n" RESET;
	EXPECT_EQ(run.read_until(picture), picture);

	EXPECT_EQ(run.status_within(300ms), -1) << "did not wait";
	run.type("\n");
	EXPECT_EQ(run.status_within(300ms), -1)
		<< "an empty line ended the wait";
	run.type("x\n");
	EXPECT_EQ(run.status_within(5000ms), 0);
}

// A row shows as soon as it has been read, while the writer of a FIFO
// still holds the rest back.
TEST(Terminal, RowsShowAsTheyArrive)
{
	ScratchDirectory directory;
	const std::string fifo = directory.path() + "/fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	TerminalRun run(directory, {"-a", "fifo"});
	ASSERT_TRUE(run.started());
	// Opening blocks until quilm has opened the other end.
	const int writer = open(fifo.c_str(), O_WRONLY);
	ASSERT_GE(writer, 0);
	const std::string first = row("first", 0x70) + cells("sec", 0x70);
	write_all(writer, first);
	const std::string shown = TERMINAL_START HOME RESET REVERSE "first\n";
	EXPECT_EQ(run.read_until(shown), shown);

	const std::string rest = cells("ond" + std::string(74, ' '), 0x70);
	write_all(writer, rest);
	close(writer);
	const std::string picture = shown + "second\n" RESET;
	EXPECT_EQ(run.read_until(picture), picture);
	run.type("x\n");
	EXPECT_EQ(run.status_within(5000ms), 0);
}

// Whether the picture is put at the top left is asked of standard output
// alone: a file gets the start-up sequence as it is, even when the input
// and the messages are on a terminal ...
TEST(Terminal, OutputToAFileFromATerminalGetsNoCursorHome)
{
	ScratchDirectory directory;
	directory.write({"hi", row("hi")});
	TerminalRun run(directory, {"-a", "hi"}, {.output = "out"});
	ASSERT_TRUE(run.started());
	run.type("x\n");
	EXPECT_EQ(run.status_within(5000ms), 0);
	EXPECT_EQ(directory.read("out"), START "hi\n" RESET);
}

// ... and output on a terminal gets it, even when neither the input nor
// the messages are there.
TEST(Terminal, OutputOnATerminalGetsTheCursorHomeWhateverElseIsFiles)
{
	ScratchDirectory directory;
	directory.write({"hi", row("hi")});
	directory.write({"reply", "x\n"});
	TerminalRun run(directory, {"-a", "hi", "missing"},
			{.input = "reply", .errors = "errors"});
	ASSERT_TRUE(run.started());
	const std::string picture = TERMINAL_START HOME "hi\n" RESET;
	EXPECT_EQ(run.read_until(picture), picture);
	EXPECT_EQ(run.status_within(5000ms), 1);
	EXPECT_EQ(directory.read("errors"), "Can't open missing\n");
}

// The incomplete last row of a file shows before the next file is opened,
// however long that takes: here a FIFO whose writer comes late.
TEST(Terminal, IncompleteRowShowsBeforeTheNextFileOpens)
{
	ScratchDirectory directory;
	directory.write({"part", cells("part", 0x07)});
	const std::string fifo = directory.path() + "/fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	TerminalRun run(directory, {"-a", "part", "fifo"});
	ASSERT_TRUE(run.started());
	const std::string shown = TERMINAL_START HOME "part";
	EXPECT_EQ(run.read_until(shown), shown);

	const int writer = open(fifo.c_str(), O_WRONLY);
	ASSERT_GE(writer, 0);
	const std::string rest = row("ial");
	write_all(writer, rest);
	close(writer);
	const std::string picture = shown + "ial\n" RESET;
	EXPECT_EQ(run.read_until(picture), picture);
	run.type("x\n");
	EXPECT_EQ(run.status_within(5000ms), 0);
}

// A name in a message on a terminal can neither drive it nor break the
// line: its controls and the bytes that are not UTF-8 show as "?".
class NameOnATerminal : public testing::TestWithParam<ShownName> {};

TEST_P(NameOnATerminal, ShowsNoControls)
{
	const ShownName &n = GetParam();
	ScratchDirectory directory;
	TerminalRun run(directory, {n.name}, {.output = "out"});
	ASSERT_TRUE(run.started());
	const std::string message = "Can't open " + n.shown + "\n";
	EXPECT_EQ(run.read_until(message), message);
	EXPECT_EQ(run.status_within(5000ms), 1);
}

INSTANTIATE_TEST_SUITE_P(Names, NameOnATerminal, testing::ValuesIn(shown_names),
			 [](const testing::TestParamInfo<ShownName> &test) {
				 return std::string(test.param.label);
			 });

} // namespace
