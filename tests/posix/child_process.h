// A program the tests start on a POSIX system, quilm or an emulator: the
// one place that forks and execs, gives the child its three standard
// descriptors and waits for it until a deadline.
#ifndef QUILM_TESTS_CHILD_PROCESS_H
#define QUILM_TESTS_CHILD_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Where one of the child's standard descriptors comes from.
struct ChildStream {
	enum Kind {
		kept,   // as the child finds it: ours, or the terminal's
		closed, // no descriptor at all
		copied, // a copy of descriptor fd of ours
	};
	Kind kind = kept;
	int fd = -1;
};

// A new pseudo-terminal that the child starts on: its controlling terminal
// and its three standard streams, until they are given others.
struct PseudoTerminal {
	// Shows the child's bytes as written: no echo, no LF to CR LF.
	bool raw = true;
	// The window's size; 0 leaves the system's.
	unsigned short rows = 0;
	unsigned short columns = 0;
};

struct ChildSetup {
	// The program, found on PATH, then its arguments.
	std::vector<std::string> argv;
	// NAME=value, set over the environment the tests run in.
	std::vector<std::string> environment;
	// Descriptors 0, 1 and 2. The descriptors of ours named here are the
	// child's: they are closed here once it has started.
	ChildStream streams[3];
	// Where it starts; empty for where the tests are.
	std::string directory;
	std::optional<PseudoTerminal> terminal;
	// What else the child starts with (signals, limits), done in the child
	// just before exec, so that it must not allocate.
	std::function<void()> before_exec;
};

// How a child ended.
struct ChildEnd {
	int status = -1;        // the exit status, or -1 when it did not exit
	int signal = 0;         // the signal that ended it, if one did
	bool timed_out = false; // still running at the deadline, and killed
};

class ChildProcess {
public:
	using Clock = std::chrono::steady_clock;
	// Called while the child runs, between looks at whether it has ended:
	// for at most the time given, which it may spend waiting on
	// something of its own.
	using Meanwhile = std::function<void(std::chrono::milliseconds)>;

	// Starts the child. A child that cannot be started, because exec or
	// its set-up fails, exits with status 127 and says why on its
	// standard error.
	explicit ChildProcess(const ChildSetup &setup);
	// A child still running is killed.
	~ChildProcess();
	ChildProcess(const ChildProcess &) = delete;
	ChildProcess &operator=(const ChildProcess &) = delete;

	pid_t pid() const { return pid_; }
	// The pseudo-terminal's master side, or -1 without one.
	int terminal() const { return terminal_; }

	// Whether the child has ended by the deadline; it is left running
	// when it has not.
	bool ended_by(Clock::time_point deadline,
		      const Meanwhile &meanwhile = nullptr);
	// How the child ended, killed at the deadline if it runs that long.
	ChildEnd end_by(Clock::time_point deadline,
			const Meanwhile &meanwhile = nullptr);
	// How it ended, once ended_by says it has.
	ChildEnd end() const;

private:
	pid_t pid_ = -1;
	int terminal_ = -1;
	int wait_status_ = 0;
	bool ended_ = false;
	bool killed_ = false;
};

#endif
