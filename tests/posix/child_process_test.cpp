// The tests' own way to start a program on POSIX, on programs whose
// behaviour is known: what the child gets (its descriptors, environment
// and folder) and how its end comes back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ostream>

#include "child_process.h"
#include "run_quilm.h"

namespace {

using namespace std::chrono_literals;

struct ChildCase {
	const char *name;
	std::vector<std::string> argv;
	std::string out; // what its standard output gets
	ChildEnd end;
	// Standard input: the file holding "input", or none.
	ChildStream::Kind input = ChildStream::copied;
	// Standard error on standard output's descriptor, as 2>&1 puts it,
	// instead of /dev/null.
	bool errors_with_output = false;
	std::vector<std::string> environment;
	std::string directory;
	std::chrono::milliseconds limit = 20s;
};

std::ostream &operator<<(std::ostream &stream, const ChildCase &c)
{
	return stream << c.name;
}

const ChildCase child_cases[] = {
	{.name = "exit_status", .argv = {"sh", "-c", "exit 3"}, .end = {3}},
	{.name = "ended_by_a_signal",
	 .argv = {"sh", "-c", "kill -TERM $$"},
	 .end = {.signal = SIGTERM}},
	{.name = "killed_at_the_deadline",
	 .argv = {"sleep", "60"},
	 .end = {.timed_out = true},
	 .limit = 50ms},
	{.name = "input_from_our_descriptor",
	 .argv = {"cat"},
	 .out = "input",
	 .end = {0}},
	// readlink fails on a descriptor that is not there.
	{.name = "input_closed",
	 .argv = {"readlink", "/proc/self/fd/0"},
	 .end = {1},
	 .input = ChildStream::closed},
	{.name = "errors_with_output",
	 .argv = {"sh", "-c", "echo out; echo error >&2; echo out again"},
	 .out = "out\nerror\nout again\n",
	 .end = {0},
	 .errors_with_output = true},
	{.name = "errors_apart",
	 .argv = {"sh", "-c", "echo out; echo error >&2"},
	 .out = "out\n",
	 .end = {0}},
	// The tests run with QUILM_CHILD_TEST=ours: the child sees only its
	// own.
	{.name = "environment_over_ours",
	 .argv = {"printenv", "QUILM_CHILD_TEST"},
	 .out = "theirs\n",
	 .end = {0},
	 .environment = {"QUILM_CHILD_TEST=theirs"}},
	{.name = "environment_kept",
	 .argv = {"printenv", "QUILM_CHILD_TEST"},
	 .out = "ours\n",
	 .end = {0},
	 .environment = {"QUILM_CHILD_OTHER=x"}},
	{.name = "directory",
	 .argv = {"pwd"},
	 .out = "/\n",
	 .end = {0},
	 .directory = "/"},
	// exec fails in the child, which says so on its standard error.
	{.name = "no_such_program",
	 .argv = {"quilm-no-such-program"},
	 .out = "quilm-no-such-program: No such file or directory\n",
	 .end = {127},
	 .errors_with_output = true},
};

int opened(const std::string &path, int flags)
{
	const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
	if (fd < 0)
		throw std::runtime_error("cannot open " + path);
	return fd;
}

class Child : public testing::TestWithParam<ChildCase> {};

TEST_P(Child, Runs)
{
	const ChildCase &c = GetParam();
	setenv("QUILM_CHILD_TEST", "ours", 1);
	const ScratchDirectory streams;
	streams.write({"input", "input"});
	ChildSetup setup{.argv = c.argv,
			 .environment = c.environment,
			 .directory = c.directory};
	setup.streams[0] = {c.input};
	if (c.input == ChildStream::copied)
		setup.streams[0].fd =
			opened(streams.path() + "/input", O_RDONLY);
	setup.streams[1] = {
		ChildStream::copied,
		opened(streams.path() + "/out", O_WRONLY | O_CREAT | O_TRUNC)};
	setup.streams[2] = c.errors_with_output
				   ? setup.streams[1]
				   : ChildStream{ChildStream::copied,
						 opened("/dev/null", O_WRONLY)};
	ChildProcess child(setup);
	const ChildEnd end = child.end_by(ChildProcess::Clock::now() + c.limit);
	EXPECT_EQ(streams.read("out"), c.out);
	EXPECT_EQ(end.status, c.end.status);
	EXPECT_EQ(end.signal, c.end.signal);
	EXPECT_EQ(end.timed_out, c.end.timed_out);
}

INSTANTIATE_TEST_SUITE_P(Cases, Child, testing::ValuesIn(child_cases),
			 [](const testing::TestParamInfo<ChildCase> &test) {
				 return std::string(test.param.name);
			 });

// A child that has not ended by the deadline is left running: it ends
// only when asked to.
TEST(ChildEnd, LeftRunningPastADeadline)
{
	ChildProcess child({.argv = {"sleep", "60"}});
	EXPECT_FALSE(child.ended_by(ChildProcess::Clock::now() + 20ms));
	EXPECT_EQ(kill(child.pid(), 0), 0) << "no longer running";
	EXPECT_TRUE(child.end_by(ChildProcess::Clock::now()).timed_out);
}

} // namespace
