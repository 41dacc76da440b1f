// QUILM.COM run in DOSBox, headless: one emulator a run, which the runner
// (tests/dos/runner.asm) inside it starts quilm under, its standard streams
// in files or on DOSBox's console, keys typed before it starts and the text
// screen read back after it ends.
#ifndef QUILM_TESTS_DOSBOX_H
#define QUILM_TESTS_DOSBOX_H

#include <chrono>
#include <string>
#include <vector>

#include "run_quilm.h"

// A key as BIOS int 16h AH=05h stores it: the scan code high, the
// character low.
using Key = unsigned short;

constexpr Key enter_key = 0x1C0D;
constexpr Key ctrl_z_key = 0x2C1A;

// The keys that type text at a keyboard; each LF is Enter.
std::vector<Key> keys_for(const std::string &text);

// Where a standard stream of quilm's is.
enum class Stream {
	file,    // a file: stdin holds the run's input; stdout, stderr captured
	console, // DOSBox's console, which interprets escape sequences
	closed,  // no handle at all
	// stdout, stderr: a file opened for reading only, which fails every
	// write
	unwritable,
	null_device, // NUL
	with_output, // stderr: where standard output writes, as 2>&1 puts it
};

struct DosRun {
	// What the runner starts, with args: quilm, or another DOS program.
	std::string program = "D:\\QUILM.COM";
	std::vector<Fixture> files; // in C:\, where quilm runs
	std::vector<std::string> args;
	std::string input; // standard input's file
	Stream in = Stream::file;
	Stream out = Stream::file;
	Stream err = Stream::file;
	// Waiting in the keyboard buffer when quilm starts.
	std::vector<Key> keys;
	// Ctrl-C typed just before this write to standard output (the first
	// is 1), where DOS would find it and call int 23h; 0 for none.
	int break_before_write = 0;
	// The file, counted in those that quilm asks DOS to open (the first
	// is 1), that opens but fails every read, as on a bad disk; 0 for
	// none.
	int unreadable_image = 0;
	// Written to the console once quilm has ended, before the screen is
	// read: it takes the attribute left in force.
	std::string marker;
	// Whether to log the reads and writes quilm asks DOS for.
	bool log_calls = false;
	// DOSBox still running after this long is ended, and the outcome says
	// it timed out.
	std::chrono::seconds time_limit{20};
};

// A read or a write that quilm asked DOS for.
struct Call {
	char kind; // 'R' or 'W'
	int handle;
	std::size_t count; // asked for
	std::string bytes; // what a write gave
};

struct DosOutcome {
	Outcome run;              // signal is SIGINT when Ctrl-C ended quilm
	bool break_typed = false; // whether the write to type it before came
	// The 4000 bytes of the text screen at B800:0000 once quilm has
	// ended, and the marker has been written: itself a screen image.
	std::string screen;
	std::vector<Call> calls; // in their order, when logged
};

// The longest command tail DOS hands a program.
constexpr std::size_t dos_tail_limit = 126;

// The command tail that gives quilm args: each after one blank.
std::string command_tail(const std::vector<std::string> &args);

DosOutcome run_in_dosbox(const DosRun &run);

#endif
