// QUILM.COM run in DOSBox, headless: one emulator a run, which the runner
// (tests/dos/runner.asm) inside it starts quilm under, its standard streams
// in files or on DOSBox's console, keys typed before it starts and the text
// screen read back after it ends. The emulator is DOSBox 0.74, or DOSBox-X
// under node where the environment's QUILM_DOS_EMULATOR says dosbox-x.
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
	// stdout: a file on drive D:, whose device information holds its
	// drive's number 3 in the bits that mark a console's on a device
	file_on_drive_d,
};

// A file on a floppy's image, with its DOS attributes (01 read-only, 02
// hidden, 04 system), which DOSBox's folders as drives cannot hold.
struct FloppyFile {
	std::string name; // 8.3, in upper case
	std::string bytes;
	unsigned char attributes = 0;
};

// The DOS the tests run on.
enum class Emulator {
	dosbox,   // DOSBox 0.74, Debian's
	dosbox_x, // DOSBox-X, the wasm build of the emulators package
};

// The one this run of the suite uses, from QUILM_DOS_EMULATOR.
Emulator emulator_in_use();

struct DosRun {
	// What the runner starts, with args: quilm, or another DOS program.
	std::string program = "D:\\QUILM.COM";
	std::vector<Fixture> files; // in C:\, where quilm runs
	// In the root of drive A:, a 1.44 MB floppy image; none for no A:.
	std::vector<FloppyFile> floppy;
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
	// The disk fills up at this write to standard output (the first is
	// 1), which writes half of its bytes, and every later one none; 0 for
	// never.
	int disk_full_at_write = 0;
	// The size of the memory block quilm is started in, in paragraphs of
	// 16 bytes, the memory above it kept allocated; 0 for all there is.
	int block_paragraphs = 0;
	// Written to the console once quilm has ended, before the screen is
	// read: it takes the attribute left in force.
	std::string marker;
	// Whether to log the reads and writes quilm asks DOS for.
	bool log_calls = false;
	// Started from DOSBox's autoexec, with standard output in a file and
	// standard error on the console, rather than by the runner, which
	// needs a 386; the exit status is read with IF ERRORLEVEL, so that 2
	// stands for 2 or more. Only program, files, args and the screen
	// hold then.
	bool without_runner = false;
	// DOSBox-X only: the processor it emulates (cputype, such as 8086
	// or 286), or empty for its own choice.
	std::string cputype;
	// DOSBox-X only: Ctrl-C typed at its keyboard, as key events, once
	// what programs write to standard output has shown this text;
	// empty for none.
	std::string ctrl_c_key_after;
	// DOSBox still running after this long is ended, and the outcome says
	// it timed out.
	std::chrono::seconds time_limit{20};
};

// A read or a write that quilm asked DOS for, or another call.
struct Call {
	// 'R', 'W', 'I' for an IOCTL (int 21h 44h), or 'C' for any other
	// call, whose handle is then its AH and count its AX.
	char kind;
	int handle;
	std::size_t count; // asked for
	std::string bytes; // what a write gave
};

struct DosOutcome {
	Outcome run;              // signal is SIGINT when Ctrl-C ended quilm
	bool break_typed = false; // whether the write to type it before came
	// The 4000 bytes of the text screen of the page shown (the runner
	// shows page 1) once quilm has ended, and the marker has been
	// written: itself a screen image.
	std::string screen;
	// The text screen at quilm's first read of standard input, while it
	// waits there; empty when it read none.
	std::string screen_at_wait;
	std::vector<Call> calls; // in their order, when logged
	// Whether quilm wrote to the memory above its block, when it had one
	// of block_paragraphs.
	bool wrote_above_its_block = false;
	int block_paragraphs = 0; // as quilm had it
	// SP as quilm's first int 21h call found it, before the INT.
	unsigned sp_at_first_call = 0;
};

// The longest command tail DOS hands a program.
constexpr std::size_t dos_tail_limit = 126;

// The command tail that gives quilm args: each after one blank.
std::string command_tail(const std::vector<std::string> &args);

DosOutcome run_in_dosbox(const DosRun &run);

#endif
