// Running quilm on a POSIX system: fork, exec and the descriptors set up
// in between.
#include "run_quilm.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

// The child is a copy of the test program, so it leaves through _exit: exit would run the test's
// exit handlers and flush its copied buffers a second time.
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

// The status of child once it ends, killing it after limit.
int wait_at_most(pid_t child, std::chrono::seconds limit)
{
	const auto deadline = std::chrono::steady_clock::now() + limit;
	int wait_status = 0;
	for (;;) {
		// WNOHANG makes waitpid return 0 while the child still runs, which leads to the sleep and
		// another round.
		const pid_t ended = waitpid(child, &wait_status, WNOHANG);
		if (ended == child)
			return wait_status;
		if (ended < 0)
			throw std::runtime_error("waitpid failed");
		// The loop goes on after the kill, as the child must still be reaped; the status returned
		// then names SIGKILL.
		if (std::chrono::steady_clock::now() > deadline)
			kill(child, SIGKILL);
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
}

} // namespace

Outcome run_quilm(const std::vector<Fixture> &fixtures,
		  const std::vector<std::string> &args,
		  const Conditions &conditions)
{
	const Stdout output = conditions.output;
	const RunDirectories run(fixtures, conditions.input);
	const std::string out_path = run.stream("stdout");
	const std::string err_path = run.stream("stderr");

	// The read end is closed before the program starts, so its very
	// first write finds no reader.
	int unread_pipe[2] = {-1, -1};
	if (output == Stdout::broken_pipe) {
		if (pipe(unread_pipe) != 0)
			throw std::runtime_error("pipe failed");
		close(unread_pipe[0]);
	}
	// Its write end stays open here until the program has ended.
	int open_input[2] = {-1, -1};
	const bool input_is_pipe =
		conditions.input_stays_open || conditions.while_running;
	if (input_is_pipe && pipe(open_input) != 0)
		throw std::runtime_error("pipe failed");

	const pid_t child = fork();
	if (child < 0)
		throw std::runtime_error("fork failed");
	if (child == 0) {
		// An ignored signal stays ignored across exec, so the disposition is set either way and
		// does not depend on what the test program inherited.
		signal(SIGPIPE, conditions.sigpipe_ignored ? SIG_IGN : SIG_DFL);
		if (input_is_pipe) {
			if (dup2(open_input[0], STDIN_FILENO) < 0)
				fail_in_child("dup2");
			close(open_input[0]);
			// A write end left open in the child would keep its own input from ever ending.
			close(open_input[1]);
		} else if (conditions.input_closed) {
			close(STDIN_FILENO);
		} else if (conditions.input_unreadable) {
			redirect(STDIN_FILENO, run.streams.path(), O_RDONLY);
		} else {
			redirect(STDIN_FILENO, run.stream("stdin"), O_RDONLY);
		}
		// If descriptor 0 was closed above, open may return 0 here; the close in redirect frees it
		// again, so it stays closed for the program.
		redirect(STDERR_FILENO, err_path, O_WRONLY | O_CREAT | O_TRUNC);
		switch (output) {
		case Stdout::file:
			redirect(STDOUT_FILENO, out_path,
				 O_WRONLY | O_CREAT | O_TRUNC);
			break;
		case Stdout::full:
			redirect(STDOUT_FILENO, "/dev/full", O_WRONLY);
			break;
		case Stdout::closed:
			close(STDOUT_FILENO);
			break;
		case Stdout::broken_pipe:
			if (dup2(unread_pipe[1], STDOUT_FILENO) < 0)
				fail_in_child("dup2");
			close(unread_pipe[1]);
			break;
		}
		// Comes after the redirections, so that a relative temporary path still resolves from the
		// test's own directory.
		if (chdir(run.files.path().c_str()) != 0)
			fail_in_child("chdir");
		// Soft and hard limit are both set, so an unprivileged program cannot raise it again.
		// Lowering it leaves descriptors already open as they are.
		const rlimit open_files{
			static_cast<rlim_t>(conditions.open_files),
			static_cast<rlim_t>(conditions.open_files)};
		if (conditions.open_files > 0 &&
		    setrlimit(RLIMIT_NOFILE, &open_files) != 0)
			fail_in_child("setrlimit");
		const std::vector<std::string> command = quilm_command(args);
		std::vector<char *> argv;
		// The pointers lead into the strings of command, which must stay unchanged until execvp.
		for (const std::string &word : command)
			argv.push_back(const_cast<char *>(word.c_str()));
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		fail_in_child(argv[0]);
	}
	if (output == Stdout::broken_pipe)
		close(unread_pipe[1]);
	if (input_is_pipe) {
		close(open_input[0]);
		// Small enough for the pipe to take it all before the program
		// reads any of it.
		const std::string &input = conditions.input;
		if (write(open_input[1], input.data(), input.size()) !=
		    static_cast<ssize_t>(input.size()))
			throw std::runtime_error("cannot write the input");
	}
	if (conditions.while_running) {
		conditions.while_running(out_path);
		close(open_input[1]);
	}

	// The time limit starts counting only here, so time spent in while_running is not part of it.
	const int wait_status = wait_at_most(child, conditions.time_limit);
	if (conditions.input_stays_open)
		close(open_input[1]);
	Outcome outcome;
	// Unless standard output went to its file, there is no such file and out stays empty.
	run.collect(outcome);
	// An exit with 1 gives status 1 and signal 0; an end by SIGKILL leaves status at -1 and sets
	// signal to 9. A setup step that failed in the child shows as status 127, with its message in
	// err once standard error was redirected.
	if (WIFEXITED(wait_status))
		outcome.status = WEXITSTATUS(wait_status);
	else if (WIFSIGNALED(wait_status))
		outcome.signal = WTERMSIG(wait_status);
	return outcome;
}
