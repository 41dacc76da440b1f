// Running the built quilm the way a user does, on fixture files in a
// directory of their own.
#ifndef QUILM_TESTS_RUN_QUILM_H
#define QUILM_TESTS_RUN_QUILM_H

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Windows has no SIGPIPE; cases that expect it do not run there.
#ifndef SIGPIPE
#define SIGPIPE 13
#endif

// Paths from names in UTF-8, as the tests spell them, and back.
std::filesystem::path path_of(const std::string &utf8);
std::string utf8_of(const std::filesystem::path &path);

struct Fixture {
	// What the name is; not every system can make all of them: see
	// unsupported_here.
	enum Kind {
		file,       // a file that holds the bytes
		unreadable, // an image that opens, but no read of it succeeds
		endless,    // an image whose reads never come to its end
	};
	std::string name; // may hold folders, which are made as needed
	std::string bytes;
	Kind kind = file;
};

// Where the program's standard output goes.
enum class Stdout {
	file,        // captured
	full,        // /dev/full: every write fails
	closed,      // no descriptor 1 at all
	broken_pipe, // a pipe nobody reads
	pipe,        // a pipe the test reads to its end, captured
	terminal,    // a pseudo-terminal, read through a QuilmProcess; on
		     // Windows the test's console
};

// Where the program's standard input comes from.
enum class Stdin {
	file,       // the input, from a file
	open_pipe,  // a pipe holding the input whose write end stays open, so
		    // that it never ends
	unreadable, // a directory, which opens but cannot be read
	closed,     // no descriptor 0 at all
	terminal,   // the pseudo-terminal (the console on Windows)
};

struct Outcome {
	std::string out;
	std::string err;
	int status = -1;        // the exit status, or -1 when it did not exit
	int signal = 0;         // the signal that ended the program, if one did
	bool timed_out = false; // still running at the time limit, and ended
};

// The bytes of the file at path, a name in UTF-8; none when it cannot be
// read.
std::string read_file(const std::string &path);

// The lines of text, sorted: what a pattern matched, whatever its order.
std::vector<std::string> sorted_lines(const std::string &text);

// A fresh directory under the system's temporary one, removed with its
// contents when the object goes.
class ScratchDirectory {
public:
	ScratchDirectory();
	~ScratchDirectory();
	ScratchDirectory(const ScratchDirectory &) = delete;
	ScratchDirectory &operator=(const ScratchDirectory &) = delete;

	const std::string &path() const { return path_; }
	// Writes a file fixture; the other kinds are the system's to make.
	void write(const Fixture &fixture) const;
	std::string read(const std::string &name) const;

private:
	std::string path_;
};

// One run's two directories: the fixtures, where the program runs, and its
// standard streams, as the files stdin, stdout and stderr.
struct RunDirectories {
	RunDirectories(const std::vector<Fixture> &fixtures,
		       const std::string &input);

	std::string stream(const char *name) const
	{
		return streams.path() + "/" + name;
	}
	// What the program wrote on standard output and standard error.
	void collect(Outcome &outcome) const;

	ScratchDirectory files;
	ScratchDirectory streams;
};

// What the program runs under, besides its files and arguments. Not every
// system can make all of them: see unsupported_here.
struct Conditions {
	std::string input; // what standard input holds, from a file or pipe
	Stdin input_is = Stdin::file;
	// Standard error on the pseudo-terminal (the console on Windows)
	// instead of captured.
	bool errors_on_terminal = false;
	Stdout output = Stdout::file;
	// Standard error on standard output's file or pipe, as 2>&1 puts it;
	// what it writes is then captured with standard output.
	bool errors_with_output = false;
	bool sigpipe_ignored = false; // as a parent may leave it
	int open_files = 0;           // the descriptor limit, if not 0
	// Signals ignored when the program starts, as nohup or a shell's
	// trap '' leave them (POSIX only).
	std::vector<int> ignored_signals;
	// Called with the path of standard output while the program runs,
	// its input a pipe that ends when this returns.
	std::function<void(const std::string &)> while_running;
	// The rows and columns of the pseudo-terminal's window, where the
	// program runs on one (POSIX only); 0 leaves the size unknown, as a
	// terminal that tells none.
	int screen_rows = 0;
	int screen_columns = 0;
	// A run still going after this long is ended, and its outcome says it
	// timed out.
	std::chrono::seconds time_limit{20};

	// Whether a standard stream is on the pseudo-terminal (the console on
	// Windows).
	bool uses_terminal() const
	{
		return output == Stdout::terminal ||
		       input_is == Stdin::terminal || errors_on_terminal;
	}
	// Whether standard input is a pipe whose write end the test holds.
	bool input_is_pipe() const
	{
		return input_is == Stdin::open_pipe || while_running != nullptr;
	}
};

// What this system lacks to run quilm on the fixtures with args under the
// conditions, or nullptr when it has it all. run_quilm refuses what it
// cannot make.
const char *unsupported_here(const std::vector<Fixture> &fixtures,
			     const std::vector<std::string> &args,
			     const Conditions &conditions);

// Throws std::logic_error naming what this system lacks, if it lacks
// anything, for the run: a test that asks for it anyway is wrong.
void refuse_unsupported(const std::vector<Fixture> &fixtures,
			const std::vector<std::string> &args,
			const Conditions &conditions);

// Makes a fixture that is no plain file in files, as this system can.
void make_special(const ScratchDirectory &files, const Fixture &fixture);

// The words of the command that runs quilm with args: the emulator's first
// where the build host cannot run quilm itself.
std::vector<std::string> quilm_command(const std::vector<std::string> &args);

#ifdef _WIN32
// The path of quilm.exe, which is found beside the test program, as a path
// of the build host means nothing under wine.
std::wstring program();
// A name in UTF-8, as the tests spell it, in the UTF-16 of Windows: made
// by the library, not by quilm's own conversion, which it tests.
std::wstring utf16_of(const std::string &utf8);
#endif

// Writes the fixtures into a scratch directory and runs quilm there with
// args, standard error captured.
Outcome run_quilm(const std::vector<Fixture> &fixtures,
		  const std::vector<std::string> &args,
		  const Conditions &conditions = {});

#endif
