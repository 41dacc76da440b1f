#include "run_quilm.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

ScratchDirectory::ScratchDirectory()
{
	std::string pattern =
		(std::filesystem::temp_directory_path() / "quilm-test-XXXXXX")
			.string();
	if (mkdtemp(pattern.data()) == nullptr)
		throw std::runtime_error("mkdtemp failed");
	path_ = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
	std::error_code ignored;
	std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::write(const Fixture &fixture) const
{
	std::ofstream file(path_ + "/" + fixture.name, std::ios::binary);
	file << fixture.bytes;
	if (!file)
		throw std::runtime_error("cannot write fixture " +
					 fixture.name);
}

std::string ScratchDirectory::read(const std::string &name) const
{
	std::ifstream file(path_ + "/" + name, std::ios::binary);
	std::ostringstream bytes;
	bytes << file.rdbuf();
	return bytes.str();
}

namespace {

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

} // namespace

Outcome run_quilm(const std::vector<Fixture> &fixtures,
		  const std::vector<std::string> &args,
		  const std::string &input, Output output)
{
	const ScratchDirectory run_directory;
	const ScratchDirectory files;
	for (const Fixture &fixture : fixtures)
		files.write(fixture);
	run_directory.write({"stdin", input});
	const std::string out_path = run_directory.path() + "/stdout";
	const std::string err_path = run_directory.path() + "/stderr";

	// The read end is closed before the program starts, so its very
	// first write finds no reader.
	int unread_pipe[2] = {-1, -1};
	if (output == Output::broken_pipe) {
		if (pipe(unread_pipe) != 0)
			throw std::runtime_error("pipe failed");
		close(unread_pipe[0]);
	}

	const pid_t child = fork();
	if (child < 0)
		throw std::runtime_error("fork failed");
	if (child == 0) {
		signal(SIGPIPE, SIG_DFL);
		redirect(STDIN_FILENO, run_directory.path() + "/stdin",
			 O_RDONLY);
		redirect(STDERR_FILENO, err_path, O_WRONLY | O_CREAT | O_TRUNC);
		switch (output) {
		case Output::file:
			redirect(STDOUT_FILENO, out_path,
				 O_WRONLY | O_CREAT | O_TRUNC);
			break;
		case Output::full:
			redirect(STDOUT_FILENO, "/dev/full", O_WRONLY);
			break;
		case Output::closed:
			close(STDOUT_FILENO);
			break;
		case Output::broken_pipe:
			if (dup2(unread_pipe[1], STDOUT_FILENO) < 0)
				fail_in_child("dup2");
			close(unread_pipe[1]);
			break;
		}
		if (chdir(files.path().c_str()) != 0)
			fail_in_child("chdir");
		std::vector<char *> argv{const_cast<char *>(QUILM_BINARY)};
		for (const std::string &arg : args)
			argv.push_back(const_cast<char *>(arg.c_str()));
		argv.push_back(nullptr);
		execv(QUILM_BINARY, argv.data());
		fail_in_child(QUILM_BINARY);
	}
	if (output == Output::broken_pipe)
		close(unread_pipe[1]);

	int wait_status = 0;
	if (waitpid(child, &wait_status, 0) != child)
		throw std::runtime_error("waitpid failed");
	Outcome outcome;
	outcome.out = run_directory.read("stdout");
	outcome.err = run_directory.read("stderr");
	if (WIFEXITED(wait_status))
		outcome.status = WEXITSTATUS(wait_status);
	else if (WIFSIGNALED(wait_status))
		outcome.signal = WTERMSIG(wait_status);
	return outcome;
}
