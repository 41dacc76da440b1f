// Starting quilm on a POSIX system: fork, exec and the descriptors set up
// in between, on a pseudo-terminal where a stream is to be one.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <thread>

#include "quilm_process.h"

namespace {

using namespace std::chrono_literals;

[[noreturn]] void fail_in_child(const char *what)
{
	perror(what);
	_exit(127);
}

// Points descriptor target at path, opened with flags.
void redirect(int target, const std::string &path, int flags)
{
	const int fd = open(path.c_str(), flags, 0600);
	if (fd < 0 || dup2(fd, target) < 0)
		fail_in_child(path.c_str());
	close(fd);
}

void move_to(int fd, int target)
{
	if (dup2(fd, target) < 0)
		fail_in_child("dup2");
	close(fd);
}

// The terminal shows the program's bytes as written: no echo, no LF to
// CR LF.
void make_terminal_raw()
{
	termios settings{};
	tcgetattr(STDIN_FILENO, &settings);
	settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
	settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
	tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

} // namespace

QuilmProcess::QuilmProcess(const RunDirectories &run,
			   const std::vector<std::string> &args,
			   const Conditions &conditions)
    : run_(run), conditions_(conditions)
{
	const Stdout output = conditions.output;
	// The read end is closed before the program starts, so its very
	// first write finds no reader.
	int unread_pipe[2] = {-1, -1};
	if (output == Stdout::broken_pipe) {
		if (pipe(unread_pipe) != 0)
			throw std::runtime_error("pipe failed");
		close(unread_pipe[0]);
	}
	// Read here while the program runs, so that it never waits on a
	// full pipe.
	int output_pipe[2] = {-1, -1};
	if (output == Stdout::pipe && pipe(output_pipe) != 0)
		throw std::runtime_error("pipe failed");
	// Its write end stays open here until the input is ended.
	int input_pipe[2] = {-1, -1};
	const bool input_is_pipe = conditions.input_is_pipe();
	if (input_is_pipe && pipe(input_pipe) != 0)
		throw std::runtime_error("pipe failed");

	// A pseudo-terminal is made the child's controlling terminal and
	// all three of its streams, which the rest of the set-up may change.
	child_ = conditions.uses_terminal()
			 ? forkpty(&terminal_, nullptr, nullptr, nullptr)
			 : fork();
	if (child_ < 0)
		throw std::runtime_error("fork failed");
	if (child_ == 0) {
		if (conditions.uses_terminal())
			make_terminal_raw();
		signal(SIGPIPE, conditions.sigpipe_ignored ? SIG_IGN : SIG_DFL);
		// The ending signals as a shell leaves them, whatever the tests
		// were started under (nohup, say), unless the case asks.
		for (const int ending : {SIGINT, SIGTERM, SIGHUP})
			signal(ending, SIG_DFL);
		for (const int ignored : conditions.ignored_signals)
			signal(ignored, SIG_IGN);
		if (input_is_pipe) {
			close(input_pipe[1]);
			move_to(input_pipe[0], STDIN_FILENO);
		} else {
			switch (conditions.input_is) {
			case Stdin::file:
				redirect(STDIN_FILENO, run.stream("stdin"),
					 O_RDONLY);
				break;
			case Stdin::unreadable:
				redirect(STDIN_FILENO, run.streams.path(),
					 O_RDONLY);
				break;
			case Stdin::closed:
				close(STDIN_FILENO);
				break;
			case Stdin::open_pipe: // made above
			case Stdin::terminal:
				break;
			}
		}
		if (!conditions.errors_on_terminal)
			redirect(STDERR_FILENO, run.stream("stderr"),
				 O_WRONLY | O_CREAT | O_TRUNC);
		switch (output) {
		case Stdout::file:
			redirect(STDOUT_FILENO, run.stream("stdout"),
				 O_WRONLY | O_CREAT | O_TRUNC);
			break;
		case Stdout::full:
			redirect(STDOUT_FILENO, "/dev/full", O_WRONLY);
			break;
		case Stdout::closed:
			close(STDOUT_FILENO);
			break;
		case Stdout::broken_pipe:
			move_to(unread_pipe[1], STDOUT_FILENO);
			break;
		case Stdout::pipe:
			close(output_pipe[0]);
			move_to(output_pipe[1], STDOUT_FILENO);
			break;
		case Stdout::terminal:
			break;
		}
		if (conditions.errors_with_output &&
		    dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
			fail_in_child("dup2");
		if (chdir(run.files.path().c_str()) != 0)
			fail_in_child("chdir");
		const rlimit open_files{
			static_cast<rlim_t>(conditions.open_files),
			static_cast<rlim_t>(conditions.open_files)};
		if (conditions.open_files > 0 &&
		    setrlimit(RLIMIT_NOFILE, &open_files) != 0)
			fail_in_child("setrlimit");
		const std::vector<std::string> command = quilm_command(args);
		std::vector<char *> argv;
		for (const std::string &word : command)
			argv.push_back(const_cast<char *>(word.c_str()));
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		fail_in_child(argv[0]);
	}
	if (output == Stdout::broken_pipe)
		close(unread_pipe[1]);
	if (output == Stdout::pipe) {
		close(output_pipe[1]);
		output_reader_ = output_pipe[0];
	}
	if (input_is_pipe) {
		close(input_pipe[0]);
		input_writer_ = input_pipe[1];
		// Small enough for the pipe to take it all before the program
		// reads any of it.
		const std::string &input = conditions.input;
		if (write(input_writer_, input.data(), input.size()) !=
		    static_cast<ssize_t>(input.size()))
			throw std::runtime_error("cannot write the input");
	}
}

QuilmProcess::~QuilmProcess()
{
	if (child_ > 0 && !ended_) {
		kill(child_, SIGKILL);
		waitpid(child_, nullptr, 0);
	}
	if (input_writer_ >= 0)
		close(input_writer_);
	if (terminal_ >= 0)
		close(terminal_);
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
		pollfd ready{terminal_, POLLIN, 0};
		if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
			break;
		char buffer[4096];
		const ssize_t count = read(terminal_, buffer, sizeof buffer);
		// Nothing more once the program has gone and closed its side.
		if (count <= 0)
			break;
		shown_.append(buffer, static_cast<std::size_t>(count));
	}
	return shown_;
}

void QuilmProcess::type(const std::string &keys)
{
	if (write(terminal_, keys.data(), keys.size()) !=
	    static_cast<ssize_t>(keys.size()))
		throw std::runtime_error("cannot type into the terminal");
}

void QuilmProcess::send(int signal_number)
{
	if (kill(child_, signal_number) != 0)
		throw std::runtime_error("cannot signal the program");
}

void QuilmProcess::send_to_thread(int signal_number)
{
	if (tgkill(child_, child_, signal_number) != 0)
		throw std::runtime_error("cannot signal the program's thread");
}

bool QuilmProcess::ended_within(std::chrono::milliseconds limit)
{
	const auto deadline = std::chrono::steady_clock::now() + limit;
	while (!ended_) {
		const pid_t ended = waitpid(child_, &wait_status_, WNOHANG);
		if (ended < 0)
			throw std::runtime_error("waitpid failed");
		ended_ = ended == child_;
		if (!ended_ && std::chrono::steady_clock::now() > deadline)
			return false;
		if (ended_)
			break;
		if (output_reader_ >= 0)
			read_output(2ms);
		else
			std::this_thread::sleep_for(2ms);
	}
	return true;
}

int QuilmProcess::status_within(std::chrono::milliseconds limit)
{
	if (!ended_within(limit) || !WIFEXITED(wait_status_))
		return -1;
	return WEXITSTATUS(wait_status_);
}

Outcome QuilmProcess::finish()
{
	if (conditions_.while_running) {
		conditions_.while_running(run_.stream("stdout"));
		close(input_writer_);
		input_writer_ = -1;
	}
	Outcome outcome;
	if (!ended_within(conditions_.time_limit)) {
		kill(child_, SIGKILL);
		waitpid(child_, nullptr, 0);
		ended_ = true;
		outcome.timed_out = true;
	} else if (WIFEXITED(wait_status_)) {
		outcome.status = WEXITSTATUS(wait_status_);
	} else if (WIFSIGNALED(wait_status_)) {
		outcome.signal = WTERMSIG(wait_status_);
	}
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
