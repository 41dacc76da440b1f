// Fork, exec and the descriptors set up in between, on a pseudo-terminal
// where the child is to start on one.
#include "child_process.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace {

using namespace std::chrono_literals;

[[noreturn]] void fail_in_child(const char *what)
{
	perror(what);
	_exit(127);
}

// Our environment with the settings over it, each replacing the variable
// of its name.
std::vector<std::string> environment_with(const std::vector<std::string> &set)
{
	std::vector<std::string> environment;
	const auto name_of = [](const std::string &variable) {
		return variable.substr(0, variable.find('='));
	};
	for (char **variable = environ; *variable != nullptr; ++variable) {
		bool replaced = false;
		for (const std::string &setting : set)
			replaced |= name_of(setting) == name_of(*variable);
		if (!replaced)
			environment.emplace_back(*variable);
	}
	environment.insert(environment.end(), set.begin(), set.end());
	return environment;
}

std::vector<char *> pointers_to(std::vector<std::string> &words)
{
	std::vector<char *> pointers;
	for (std::string &word : words)
		pointers.push_back(word.data());
	pointers.push_back(nullptr);
	return pointers;
}

// Closes each descriptor of ours that the streams name, once.
void close_given(const ChildStream (&streams)[3])
{
	for (int i = 0; i < 3; ++i) {
		if (streams[i].kind != ChildStream::copied)
			continue;
		bool seen = false;
		for (int before = 0; before < i; ++before)
			seen |= streams[before].kind == ChildStream::copied &&
				streams[before].fd == streams[i].fd;
		if (!seen)
			close(streams[i].fd);
	}
}

// In the child: every copy is made above 2 first, so that no stream set
// takes the place of a descriptor another is still to be copied from.
void set_streams(const ChildStream (&streams)[3])
{
	int sources[3] = {-1, -1, -1};
	for (int i = 0; i < 3; ++i)
		if (streams[i].kind == ChildStream::copied &&
		    (sources[i] = fcntl(streams[i].fd, F_DUPFD_CLOEXEC, 3)) < 0)
			fail_in_child("fcntl");
	for (int i = 0; i < 3; ++i) {
		switch (streams[i].kind) {
		case ChildStream::copied:
			if (dup2(sources[i], i) < 0)
				fail_in_child("dup2");
			break;
		case ChildStream::closed:
			close(i);
			break;
		case ChildStream::kept:
			break;
		}
	}
}

} // namespace

ChildProcess::ChildProcess(const ChildSetup &setup)
{
	std::vector<std::string> words = setup.argv;
	std::vector<std::string> environment =
		environment_with(setup.environment);
	const std::vector<char *> argv = pointers_to(words);
	const std::vector<char *> envp = pointers_to(environment);
	if (words.empty()) {
		close_given(setup.streams);
		throw std::logic_error("a child with no program");
	}

	int terminal_side = -1;
	if (setup.terminal) {
		winsize size{};
		size.ws_row = setup.terminal->rows;
		size.ws_col = setup.terminal->columns;
		const bool sized = size.ws_row != 0 || size.ws_col != 0;
		if (openpty(&terminal_, &terminal_side, nullptr, nullptr,
			    sized ? &size : nullptr) != 0) {
			close_given(setup.streams);
			throw std::runtime_error("openpty failed");
		}
		fcntl(terminal_, F_SETFD, FD_CLOEXEC);
		// Set before the child starts, so that none of its bytes
		// meet the settings it would otherwise start with.
		if (setup.terminal->raw) {
			termios settings{};
			tcgetattr(terminal_side, &settings);
			settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
			settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
			tcsetattr(terminal_side, TCSANOW, &settings);
		}
	}

	pid_ = fork();
	if (pid_ == 0) {
		// The terminal becomes the controlling terminal of a session
		// of the child's own, and its three streams.
		if (terminal_side >= 0) {
			close(terminal_);
			if (login_tty(terminal_side) != 0)
				fail_in_child("login_tty");
		}
		set_streams(setup.streams);
		if (!setup.directory.empty() &&
		    chdir(setup.directory.c_str()) != 0)
			fail_in_child("chdir");
		if (setup.before_exec)
			setup.before_exec();
		execvpe(argv[0], argv.data(), envp.data());
		fail_in_child(argv[0]);
	}
	close_given(setup.streams);
	if (terminal_side >= 0)
		close(terminal_side);
	if (pid_ < 0) {
		if (terminal_ >= 0)
			close(terminal_);
		throw std::runtime_error("fork failed");
	}
}

ChildProcess::~ChildProcess()
{
	if (!ended_) {
		kill(pid_, SIGKILL);
		waitpid(pid_, nullptr, 0);
	}
	if (terminal_ >= 0)
		close(terminal_);
}

bool ChildProcess::ended_by(Clock::time_point deadline,
			    const Meanwhile &meanwhile)
{
	while (!ended_) {
		const pid_t ended = waitpid(pid_, &wait_status_, WNOHANG);
		if (ended < 0)
			throw std::runtime_error("waitpid failed");
		if (ended == pid_) {
			ended_ = true;
			break;
		}
		if (Clock::now() >= deadline)
			return false;
		if (meanwhile)
			meanwhile(2ms);
		else
			std::this_thread::sleep_for(2ms);
	}
	return true;
}

ChildEnd ChildProcess::end_by(Clock::time_point deadline,
			      const Meanwhile &meanwhile)
{
	if (!ended_by(deadline, meanwhile)) {
		kill(pid_, SIGKILL);
		waitpid(pid_, nullptr, 0);
		ended_ = true;
		killed_ = true;
	}
	return end();
}

ChildEnd ChildProcess::end() const
{
	if (!ended_)
		throw std::logic_error("the child is still running");
	ChildEnd end;
	if (killed_)
		end.timed_out = true;
	else if (WIFEXITED(wait_status_))
		end.status = WEXITSTATUS(wait_status_);
	else if (WIFSIGNALED(wait_status_))
		end.signal = WTERMSIG(wait_status_);
	return end;
}
