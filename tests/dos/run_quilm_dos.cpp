// Running QUILM.COM in DOSBox, headless, from the Linux host: a run's
// fixtures are drive C:, where quilm runs, quilm and the runner drive D:,
// and the runner's control file and quilm's streams drive E:.
#include "dosbox.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

namespace fs = std::filesystem;

// The name the runner opens a stream's file by, or what it takes for the
// console, a closed handle, a file that fails every write and NUL.
std::string dos_name(Stream stream, const char *file)
{
	switch (stream) {
	case Stream::file:
		return std::string("E:\\") + file;
	case Stream::console:
		return "";
	case Stream::closed:
		return "*";
	case Stream::unwritable:
		return std::string("<E:\\") + file;
	case Stream::null_device:
		return "NUL";
	case Stream::with_output:
		return "&";
	}
	return "";
}

// The runner's control file: NUL-terminated fields, then the write that
// Ctrl-C comes before, the file whose reads fail and the keys, a
// little-endian word each, and a zero word.
std::string control_file(const DosRun &run)
{
	const std::string fields[] = {
		run.program,
		command_tail(run.args),
		dos_name(run.in, "stdin"),
		dos_name(run.out, "stdout"),
		dos_name(run.err, "stderr"),
		"E:\\status",
		"E:\\screen",
		run.marker,
		run.log_calls ? "E:\\log" : "",
	};
	std::string control;
	for (const std::string &field : fields) {
		if (field.find('\0') != std::string::npos)
			throw std::logic_error("a NUL in a runner's field");
		control += field;
		control += '\0';
	}
	const auto word = [&](unsigned value) {
		control += static_cast<char>(value & 0xFF);
		control += static_cast<char>(value >> 8 & 0xFF);
	};
	word(static_cast<unsigned>(run.break_before_write));
	word(static_cast<unsigned>(run.unreadable_image));
	for (const Key key : run.keys)
		word(key);
	word(0);
	return control;
}

void copy_program(const char *from, const ScratchDirectory &to,
		  const char *name)
{
	fs::copy_file(from, fs::path(to.path()) / name);
}

// Runs DOSBox on the three folders until it ends or the limit is up;
// false when it had to be ended.
bool run_dosbox(const RunDirectories &run, const ScratchDirectory &programs,
		std::chrono::seconds limit)
{
	const std::string log = programs.path() + "/dosbox.log";
	const std::vector<std::string> command = {
		"dosbox",
		"-conf",
		QUILM_DOSBOX_CONF,
		"-c",
		"mount c \"" + run.files.path() + "\"",
		"-c",
		"mount d \"" + programs.path() + "\"",
		"-c",
		"mount e \"" + run.streams.path() + "\"",
		"-c",
		"c:",
		"-c",
		"D:\\RUNNER.COM E:\\control",
		"-c",
		"exit",
	};
	const pid_t child = fork();
	if (child < 0)
		throw std::runtime_error("fork failed");
	if (child == 0) {
		// No display, no sound card, no standard input: as in CI.
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		const int null = open("/dev/null", O_RDONLY);
		const int out =
			open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		if (null < 0 || out < 0 || dup2(null, 0) < 0 ||
		    dup2(out, 1) < 0 || dup2(out, 2) < 0)
			_exit(127);
		// DOSBox keeps what it writes of its own, such as its
		// captures, in the folder it starts in.
		if (chdir(programs.path().c_str()) != 0)
			_exit(127);
		std::vector<char *> argv;
		for (const std::string &word : command)
			argv.push_back(const_cast<char *>(word.c_str()));
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	const auto deadline = std::chrono::steady_clock::now() + limit;
	int status = 0;
	for (;;) {
		const pid_t ended = waitpid(child, &status, WNOHANG);
		if (ended == child)
			break;
		if (ended < 0)
			throw std::runtime_error("waitpid failed");
		if (std::chrono::steady_clock::now() > deadline) {
			kill(child, SIGKILL);
			waitpid(child, nullptr, 0);
			return false;
		}
		std::this_thread::sleep_for(5ms);
	}
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
		throw std::runtime_error("DOSBox failed: " +
					 programs.read("dosbox.log"));
	return true;
}

bool has_wildcards(const std::string &arg)
{
	return arg.find_first_of("*?") != std::string::npos;
}

// Where quilm opens the images that cannot be read, counted as the runner
// counts them: each name on the command line is opened once, in its order,
// whether it is there or not.
std::vector<int> unreadable_opens(const std::vector<Fixture> &fixtures,
				  const std::vector<std::string> &args)
{
	std::vector<int> opens;
	int opened = 0;
	for (std::size_t at = 0; at < args.size(); ++at) {
		if (at == 0 && args[at] == "-a")
			continue;
		++opened;
		for (const Fixture &fixture : fixtures)
			if (fixture.kind == Fixture::unreadable &&
			    fixture.name == args[at])
				opens.push_back(opened);
	}
	return opens;
}

} // namespace

std::vector<Key> keys_for(const std::string &text)
{
	std::vector<Key> keys;
	for (const char character : text)
		keys.push_back(
			character == '\n'
				? enter_key
				: static_cast<Key>(static_cast<unsigned char>(
					  character)));
	return keys;
}

std::string command_tail(const std::vector<std::string> &args)
{
	std::string tail;
	for (const std::string &arg : args)
		tail += " " + arg;
	return tail;
}

DosOutcome run_in_dosbox(const DosRun &dos)
{
	const RunDirectories run(dos.files, dos.input);
	// Made here, so that quilm's files keep the names the host reads
	// them by: DOSBox would make new ones in upper case.
	run.streams.write({"stdout", ""});
	run.streams.write({"stderr", ""});
	run.streams.write({"status", ""});
	run.streams.write({"screen", ""});
	run.streams.write({"log", ""});
	run.streams.write({"control", control_file(dos)});
	const ScratchDirectory programs;
	copy_program(QUILM_DOS_PROGRAM, programs, "QUILM.COM");
	copy_program(QUILM_DOS_RUNNER, programs, "RUNNER.COM");

	DosOutcome outcome;
	if (!run_dosbox(run, programs, dos.time_limit)) {
		outcome.run.timed_out = true;
		run.collect(outcome.run);
		return outcome;
	}
	run.collect(outcome.run);
	outcome.screen = run.streams.read("screen");
	const std::string log = run.streams.read("log");
	const auto byte = [&](std::size_t at) {
		return static_cast<std::size_t>(
			static_cast<unsigned char>(log[at]));
	};
	for (std::size_t at = 0; at + 4 <= log.size();) {
		Call call{log[at], static_cast<int>(byte(at + 1)),
			  byte(at + 2) | byte(at + 3) << 8, ""};
		at += 4;
		if (call.kind == 'W') {
			call.bytes = log.substr(at, call.count);
			at += call.count;
		}
		outcome.calls.push_back(call);
	}
	const std::string status = run.streams.read("status");
	if (status.size() != 3)
		throw std::runtime_error(
			"the runner failed: " +
			(status.empty() ? "no status" : status.substr(1)));
	const int code = static_cast<unsigned char>(status[0]);
	outcome.break_typed = status[2] != 0;
	switch (status[1]) {
	case 0: // ended by 4Ch
		outcome.run.status = code;
		break;
	case 1: // Ctrl-C or Ctrl-Break, through int 23h
		outcome.run.signal = SIGINT;
		break;
	default:
		throw std::runtime_error("quilm ended neither by itself nor "
					 "by Ctrl-C: type " +
					 std::to_string(status[1]));
	}
	return outcome;
}

const char *unsupported_here(const std::vector<Fixture> &fixtures,
			     const std::vector<std::string> &args,
			     const Conditions &conditions)
{
	// The console is no pseudo-terminal to read as it is written: the DOS
	// tests read its screen back instead.
	if (conditions.uses_terminal())
		return "pseudo-terminal";
	if (conditions.input_is_pipe())
		return "pipes, whose input stays open while quilm runs";
	switch (conditions.output) {
	case Stdout::broken_pipe:
	case Stdout::pipe:
		return "pipes";
	case Stdout::terminal:
	case Stdout::file:
	case Stdout::closed:
	// Every write fails on a file opened for reading.
	case Stdout::full:
		break;
	}
	if (conditions.input_is == Stdin::unreadable)
		return "directory that opens as standard input";
	if (conditions.sigpipe_ignored || !conditions.ignored_signals.empty())
		return "signals";
	if (conditions.open_files != 0)
		return "per-process descriptor limit";
	if (command_tail(args).size() > dos_tail_limit)
		return "command line longer than 126 bytes";
	for (const std::string &arg : args) {
		if (arg.empty() || arg.find_first_of(" \t\r") != arg.npos)
			return "way to give a name with blanks, or an empty "
			       "one, on its command line";
		for (const char byte : arg)
			if (static_cast<unsigned char>(byte) >= 0x80)
				return "names in UTF-8: its names are in its "
				       "code page";
	}
	bool any_unreadable = false;
	for (const Fixture &fixture : fixtures) {
		if (fixture.kind == Fixture::endless)
			return "file that never ends";
		any_unreadable |= fixture.kind == Fixture::unreadable;
	}
	if (any_unreadable) {
		// The runner fails the reads of one file, which it finds by
		// counting opens.
		if (std::any_of(args.begin(), args.end(), has_wildcards))
			return "way to count opens past a wildcard";
		if (unreadable_opens(fixtures, args).size() > 1)
			return "way to fail the reads of more than one file";
	}
	return nullptr;
}

// The runner makes every read of it fail.
void make_special(const ScratchDirectory &files, const Fixture &fixture)
{
	if (fixture.kind != Fixture::unreadable)
		throw std::logic_error("no way to make " + fixture.name);
	files.write({fixture.name, fixture.bytes});
}

Outcome run_quilm(const std::vector<Fixture> &fixtures,
		  const std::vector<std::string> &args,
		  const Conditions &conditions)
{
	if (const char *lacking = unsupported_here(fixtures, args, conditions))
		throw std::logic_error(std::string("this system has no ") +
				       lacking);
	DosRun run{.files = fixtures, .args = args, .input = conditions.input};
	const std::vector<int> unreadable = unreadable_opens(fixtures, args);
	if (!unreadable.empty())
		run.unreadable_image = unreadable.front();
	if (conditions.input_is == Stdin::closed)
		run.in = Stream::closed;
	if (conditions.output == Stdout::closed)
		run.out = Stream::closed;
	if (conditions.output == Stdout::full)
		run.out = Stream::unwritable;
	if (conditions.errors_with_output)
		run.err = Stream::with_output;
	run.time_limit = conditions.time_limit;
	return run_in_dosbox(run).run;
}
