// Starting quilm on a POSIX system: its standard streams as the conditions
// say, opened here, and what it starts with besides.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "quilm_process.h"

namespace {

using namespace std::chrono_literals;

// The child's stream, a descriptor of ours that it gets a copy of.
ChildStream opened(const std::string &path, int flags)
{
	const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
	if (fd < 0)
		throw std::runtime_error("cannot open " + path);
	return {ChildStream::copied, fd};
}

// Neither end is left to the child: it gets a copy of the one it is
// given.
struct Pipe {
	Pipe()
	{
		int ends[2];
		if (pipe2(ends, O_CLOEXEC) != 0)
			throw std::runtime_error("pipe failed");
		reader = ends[0];
		writer = ends[1];
	}
	int reader;
	int writer;
};

} // namespace

QuilmProcess::QuilmProcess(const RunDirectories &run,
			   const std::vector<std::string> &args,
			   const Conditions &conditions)
    : run_(run), conditions_(conditions)
{
	ChildSetup setup;
	setup.argv = quilm_command(args);
	setup.directory = run.files.path();
	// A pseudo-terminal is the child's controlling terminal and all
	// three of its streams, which the streams below may change.
	if (conditions.uses_terminal()) {
		PseudoTerminal terminal;
		terminal.rows =
			static_cast<unsigned short>(conditions.screen_rows);
		terminal.columns =
			static_cast<unsigned short>(conditions.screen_columns);
		setup.terminal = terminal;
	}
	ChildStream &input = setup.streams[STDIN_FILENO];
	ChildStream &output = setup.streams[STDOUT_FILENO];
	ChildStream &errors = setup.streams[STDERR_FILENO];
	if (conditions.input_is_pipe()) {
		// Its write end stays here until the input is ended.
		const Pipe pipe;
		input = {ChildStream::copied, pipe.reader};
		input_writer_ = pipe.writer;
	} else {
		switch (conditions.input_is) {
		case Stdin::file:
			input = opened(run.stream("stdin"), O_RDONLY);
			break;
		case Stdin::unreadable:
			input = opened(run.streams.path(), O_RDONLY);
			break;
		case Stdin::closed:
			input = {ChildStream::closed};
			break;
		case Stdin::open_pipe: // made above
		case Stdin::terminal:
			break;
		}
	}
	switch (conditions.output) {
	case Stdout::file:
		output = opened(run.stream("stdout"),
				O_WRONLY | O_CREAT | O_TRUNC);
		break;
	case Stdout::full:
		output = opened("/dev/full", O_WRONLY);
		break;
	case Stdout::closed:
		output = {ChildStream::closed};
		break;
	case Stdout::broken_pipe: {
		// The read end is closed before the program starts, so its
		// very first write finds no reader.
		const Pipe unread;
		close(unread.reader);
		output = {ChildStream::copied, unread.writer};
		break;
	}
	case Stdout::pipe: {
		// Read here while the program runs, so that it never waits on
		// a full pipe.
		const Pipe pipe;
		output = {ChildStream::copied, pipe.writer};
		output_reader_ = pipe.reader;
		break;
	}
	case Stdout::terminal:
		break;
	}
	if (conditions.errors_with_output)
		errors = output;
	else if (!conditions.errors_on_terminal)
		errors = opened(run.stream("stderr"),
				O_WRONLY | O_CREAT | O_TRUNC);
	setup.before_exec = [&conditions] {
		signal(SIGPIPE, conditions.sigpipe_ignored ? SIG_IGN : SIG_DFL);
		// The ending signals as a shell leaves them, whatever the tests
		// were started under (nohup, say), unless the case asks.
		for (const int ending : {SIGINT, SIGTERM, SIGHUP})
			signal(ending, SIG_DFL);
		for (const int ignored : conditions.ignored_signals)
			signal(ignored, SIG_IGN);
		const rlimit open_files{
			static_cast<rlim_t>(conditions.open_files),
			static_cast<rlim_t>(conditions.open_files)};
		if (conditions.open_files > 0 &&
		    setrlimit(RLIMIT_NOFILE, &open_files) != 0) {
			perror("setrlimit");
			_exit(127);
		}
	};
	child_.emplace(setup);
	if (input_writer_ >= 0) {
		// Small enough for the pipe to take it all before the program
		// reads any of it.
		const std::string &text = conditions.input;
		if (write(input_writer_, text.data(), text.size()) !=
		    static_cast<ssize_t>(text.size()))
			throw std::runtime_error("cannot write the input");
	}
}

QuilmProcess::~QuilmProcess()
{
	if (input_writer_ >= 0)
		close(input_writer_);
	if (output_reader_ >= 0)
		close(output_reader_);
}

bool QuilmProcess::read_output(std::chrono::milliseconds limit)
{
	pollfd ready{output_reader_, POLLIN, 0};
	if (poll(&ready, 1, static_cast<int>(limit.count())) <= 0)
		return false;
	char buffer[4096];
	const ssize_t count = read(output_reader_, buffer, sizeof buffer);
	if (count <= 0)
		return false;
	piped_.append(buffer, static_cast<std::size_t>(count));
	return true;
}

std::string QuilmProcess::read_until(const std::string &expected,
				     std::chrono::milliseconds limit)
{
	const auto deadline = std::chrono::steady_clock::now() + limit;
	while (shown_.find(expected) == std::string::npos) {
		const auto left =
			std::chrono::duration_cast<std::chrono::milliseconds>(
				deadline - std::chrono::steady_clock::now());
		if (left <= 0ms)
			break;
		pollfd ready{child_->terminal(), POLLIN, 0};
		if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
			break;
		char buffer[4096];
		const ssize_t count =
			read(child_->terminal(), buffer, sizeof buffer);
		// Nothing more once the program has gone and closed its side.
		if (count <= 0)
			break;
		shown_.append(buffer, static_cast<std::size_t>(count));
	}
	return shown_;
}

void QuilmProcess::type(const std::string &keys)
{
	if (write(child_->terminal(), keys.data(), keys.size()) !=
	    static_cast<ssize_t>(keys.size()))
		throw std::runtime_error("cannot type into the terminal");
}

void QuilmProcess::send(int signal_number)
{
	if (kill(child_->pid(), signal_number) != 0)
		throw std::runtime_error("cannot signal the program");
}

void QuilmProcess::send_to_thread(int signal_number)
{
	if (tgkill(child_->pid(), child_->pid(), signal_number) != 0)
		throw std::runtime_error("cannot signal the program's thread");
}

bool QuilmProcess::ended_within(std::chrono::milliseconds limit)
{
	return child_->ended_by(ChildProcess::Clock::now() + limit,
				meanwhile());
}

int QuilmProcess::status_within(std::chrono::milliseconds limit)
{
	return ended_within(limit) ? child_->end().status : -1;
}

ChildProcess::Meanwhile QuilmProcess::meanwhile()
{
	if (output_reader_ < 0)
		return nullptr;
	return [this](std::chrono::milliseconds limit) { read_output(limit); };
}

Outcome QuilmProcess::finish()
{
	if (conditions_.while_running) {
		conditions_.while_running(run_.stream("stdout"));
		close(input_writer_);
		input_writer_ = -1;
	}
	const ChildEnd end = child_->end_by(ChildProcess::Clock::now() +
						    conditions_.time_limit,
					    meanwhile());
	Outcome outcome;
	outcome.status = end.status;
	outcome.signal = end.signal;
	outcome.timed_out = end.timed_out;
	if (output_reader_ >= 0) {
		// The program has gone; what it wrote last is still in the
		// pipe.
		while (read_output(1000ms)) {
		}
		run_.streams.write({"stdout", piped_});
	}
	run_.collect(outcome);
	return outcome;
}
