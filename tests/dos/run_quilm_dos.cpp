// Running QUILM.COM in DOSBox, headless, from the Linux host: a run's
// fixtures are drive C:, where quilm runs, quilm and the runner drive D:,
// and the runner's control file and quilm's streams drive E:.
#include "dosbox.h"

#include "child_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace {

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
	case Stream::file_on_drive_d:
		return std::string("D:\\") + file;
	}
	return "";
}

// The runner's control file: NUL-terminated fields, then the write that
// Ctrl-C comes before, the file whose reads fail, the write that fills
// the disk, the block's size and the keys, a little-endian word each, and
// a zero word.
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
		"E:\\wait",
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
	word(static_cast<unsigned>(run.disk_full_at_write));
	word(static_cast<unsigned>(run.block_paragraphs));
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

// A floppy of 1.44 MB in FAT12, its files one after another in its root
// directory: 512-byte sectors, one a cluster, the boot sector, two FATs of
// 9 sectors, a root directory of 224 entries in 14 sectors, then the data.
std::string floppy_image(const std::vector<FloppyFile> &files)
{
	constexpr std::size_t sector = 512;
	std::string image(2880 * sector, '\0');
	const auto put_word = [&](std::size_t at, unsigned value) {
		image[at] = static_cast<char>(value & 0xFF);
		image[at + 1] = static_cast<char>(value >> 8 & 0xFF);
	};
	image.replace(0, 11, "\xEB\x3C\x90QUILMTST");
	put_word(11, sector);
	image[13] = 1;   // sectors a cluster
	put_word(14, 1); // reserved sectors
	image[16] = 2;   // FATs
	put_word(17, 224);
	put_word(19, 2880);
	image[21] = static_cast<char>(0xF0);
	put_word(22, 9);
	put_word(24, 18);
	put_word(26, 2);
	put_word(510, 0xAA55);
	const auto set_cluster = [&](unsigned cluster, unsigned value) {
		for (const std::size_t fat : {sector, 10 * sector}) {
			const std::size_t at = fat + cluster * 3 / 2;
			auto low = static_cast<unsigned char>(image[at]);
			auto high = static_cast<unsigned char>(image[at + 1]);
			if (cluster % 2 == 0) {
				low = static_cast<unsigned char>(value & 0xFF);
				high = static_cast<unsigned char>(
					(high & 0xF0) | (value >> 8 & 0x0F));
			} else {
				low = static_cast<unsigned char>(
					(low & 0x0F) | (value << 4 & 0xF0));
				high = static_cast<unsigned char>(value >> 4 &
								  0xFF);
			}
			image[at] = static_cast<char>(low);
			image[at + 1] = static_cast<char>(high);
		}
	};
	set_cluster(0, 0xFF0);
	set_cluster(1, 0xFFF);
	unsigned next_cluster = 2;
	std::size_t entry = 19 * sector;
	for (const FloppyFile &file : files) {
		const std::size_t dot = file.name.find('.');
		std::string name = file.name.substr(0, dot);
		std::string extension = dot == std::string::npos
						? ""
						: file.name.substr(dot + 1);
		name.resize(8, ' ');
		extension.resize(3, ' ');
		image.replace(entry, 11, name + extension);
		image[entry + 11] = static_cast<char>(file.attributes);
		put_word(entry + 24, 0x0021); // 1 January 1980
		const auto clusters = static_cast<unsigned>(
			(file.bytes.size() + sector - 1) / sector);
		put_word(entry + 26, clusters == 0 ? 0 : next_cluster);
		put_word(entry + 28,
			 static_cast<unsigned>(file.bytes.size() & 0xFFFF));
		put_word(entry + 30,
			 static_cast<unsigned>(file.bytes.size() >> 16));
		for (unsigned i = 0; i < clusters; ++i) {
			const unsigned cluster = next_cluster++;
			set_cluster(cluster,
				    i + 1 == clusters ? 0xFFF : cluster + 1);
			image.replace((33 + cluster - 2) * sector, sector,
				      file.bytes.substr(i * sector, sector)
					      .append(sector, '\0')
					      .substr(0, sector));
		}
		entry += 32;
	}
	return image;
}

// What DOS is told to do once the drives are mounted: start the runner, or
// the program itself from the autoexec, its exit status read as IF
// ERRORLEVEL can and the screen copied by a program that needs no 386.
std::vector<std::string> dos_commands(const DosRun &dos)
{
	if (!dos.without_runner)
		return {"c:", "D:\\RUNNER.COM E:\\control"};
	return {"c:", dos.program + command_tail(dos.args) + " > E:\\stdout",
		// A file each, which holds a line when the exit status is at
		// least so much: DOSBox-X's shell makes the file whether or
		// not the condition holds.
		"if errorlevel 1 echo yes > E:\\level1",
		"if errorlevel 2 echo yes > E:\\level2",
		"D:\\SCREEN.COM E:\\screen"};
}

// The command line that runs the chosen emulator on the three folders.
std::vector<std::string> emulator_command(const DosRun &dos,
					  const RunDirectories &run,
					  const ScratchDirectory &programs)
{
	const std::vector<std::string> commands = dos_commands(dos);
	std::vector<std::string> words;
	if (emulator_in_use() == Emulator::dosbox) {
		if (!dos.cputype.empty() || !dos.ctrl_c_key_after.empty())
			throw std::logic_error(
				"DOSBox 0.74 gets no processor but its own, "
				"and no key events from the tests");
		words = {"dosbox",
			 "-conf",
			 QUILM_DOSBOX_CONF,
			 "-c",
			 "mount c \"" + run.files.path() + "\"",
			 "-c",
			 "mount d \"" + programs.path() + "\"",
			 "-c",
			 "mount e \"" + run.streams.path() + "\""};
		if (!dos.floppy.empty()) {
			words.push_back("-c");
			words.push_back("imgmount a \"" + programs.path() +
					"/floppy.img\" -t floppy");
		}
		for (const std::string &command : commands) {
			words.push_back("-c");
			words.push_back(command);
		}
		words.push_back("-c");
		words.push_back("exit");
		return words;
	}
	if (!dos.floppy.empty() || dos.out == Stream::file_on_drive_d)
		throw std::logic_error(
			"the DOSBox-X driver mounts no floppy and reads back "
			"only drive E:");
	words = {QUILM_NODE,  QUILM_DOSBOX_X_DRIVER,
		 "--conf",    QUILM_DOSBOX_X_CONF,
		 "--drive",   "c=" + run.files.path(),
		 "--drive",   "d=" + programs.path(),
		 "--drive",   "e=" + run.streams.path(),
		 "--collect", "e"};
	if (!dos.cputype.empty()) {
		words.push_back("--set");
		words.push_back("cpu.cputype=" + dos.cputype);
	}
	if (!dos.ctrl_c_key_after.empty()) {
		words.push_back("--ctrl-c-after");
		words.push_back(dos.ctrl_c_key_after);
	}
	words.push_back("--");
	words.insert(words.end(), commands.begin(), commands.end());
	return words;
}

// How a run of the emulator ended.
enum class Ended {
	done,
	timed_out, // still running at the limit, and ended
	crashed,   // DOSBox-X's wasm build failed on its own (dosbox_x.js)
};

// Runs the emulator until it ends or the limit is up.
Ended run_emulator_once(const std::vector<std::string> &command,
			const ScratchDirectory &programs,
			std::chrono::seconds limit)
{
	const std::string log = programs.path() + "/dosbox.log";
	const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
	if (null < 0)
		throw std::runtime_error("cannot open /dev/null");
	const int out = open(log.c_str(),
			     O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (out < 0) {
		close(null);
		throw std::runtime_error("cannot open " + log);
	}
	ChildSetup setup;
	setup.argv = command;
	// No display, no sound card, no standard input: as in CI.
	setup.environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
	setup.streams[0] = {ChildStream::copied, null};
	setup.streams[1] = {ChildStream::copied, out};
	setup.streams[2] = {ChildStream::copied, out};
	// DOSBox keeps what it writes of its own, such as its captures, in
	// the folder it starts in.
	setup.directory = programs.path();
	ChildProcess emulator(setup);
	const ChildEnd end =
		emulator.end_by(ChildProcess::Clock::now() + limit);
	if (end.timed_out)
		return Ended::timed_out;
	if (end.status == 3 && emulator_in_use() == Emulator::dosbox_x)
		return Ended::crashed;
	if (end.status != 0)
		throw std::runtime_error("the emulator failed: " +
					 programs.read("dosbox.log"));
	return Ended::done;
}

// Runs the emulator, again from the start where DOSBox-X crashed on its
// own: the drives are copied in afresh, and what comes back is from a
// whole run. Its wasm build crashes in one run in three to six here, as
// DOS closes the handles of a program that ends (a call through a null
// function pointer in DOS_CloseFile from DOS_Terminate), whatever the
// program and the configuration; eight runs that all crash are a
// failure, which at one in three comes once in some 6,000 runs. False when
// the run had to be ended.
bool run_emulator(const std::vector<std::string> &command,
		  const ScratchDirectory &programs, std::chrono::seconds limit)
{
	constexpr int tries = 8;
	for (int tried = 1;; ++tried) {
		const Ended ended = run_emulator_once(command, programs, limit);
		if (ended != Ended::crashed)
			return ended == Ended::done;
		std::cerr << "DOSBox-X crashed in run " << tried
			  << " of this test's emulator run\n";
		if (tried == tries)
			throw std::runtime_error(
				"DOSBox-X crashed in every one of " +
				std::to_string(tries) +
				" runs: " + programs.read("dosbox.log"));
	}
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

Emulator emulator_in_use()
{
	const char *chosen = std::getenv("QUILM_DOS_EMULATOR");
	if (chosen == nullptr || *chosen == '\0' ||
	    std::string(chosen) == "dosbox")
		return Emulator::dosbox;
	if (std::string(chosen) == "dosbox-x")
		return Emulator::dosbox_x;
	throw std::runtime_error(std::string("QUILM_DOS_EMULATOR is "
					     "neither dosbox nor dosbox-x: ") +
				 chosen);
}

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
	run.streams.write({"level1", ""});
	run.streams.write({"level2", ""});
	run.streams.write({"wait", ""});
	run.streams.write({"control", control_file(dos)});
	const ScratchDirectory programs;
	copy_program(QUILM_DOS_PROGRAM, programs, "QUILM.COM");
	copy_program(QUILM_DOS_RUNNER, programs, "RUNNER.COM");
	copy_program(QUILM_DOS_SCREEN, programs, "SCREEN.COM");
	programs.write({"stdout", ""});
	if (!dos.floppy.empty())
		programs.write({"floppy.img", floppy_image(dos.floppy)});

	DosOutcome outcome;
	if (!run_emulator(emulator_command(dos, run, programs), programs,
			  dos.time_limit)) {
		outcome.run.timed_out = true;
		run.collect(outcome.run);
		return outcome;
	}
	run.collect(outcome.run);
	if (dos.out == Stream::file_on_drive_d)
		outcome.run.out = programs.read("stdout");
	outcome.screen = run.streams.read("screen");
	if (dos.without_runner) {
		const bool at_least_1 = !run.streams.read("level1").empty();
		const bool at_least_2 = !run.streams.read("level2").empty();
		outcome.run.status = at_least_2 ? 2 : at_least_1 ? 1 : 0;
		return outcome;
	}
	outcome.screen_at_wait = run.streams.read("wait");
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
	if (status.size() != 8)
		throw std::runtime_error(
			"the runner failed: " +
			(status.empty() ? "no status" : status.substr(1)) +
			"\n" + programs.read("dosbox.log"));
	const int code = static_cast<unsigned char>(status[0]);
	outcome.break_typed = status[2] != 0;
	outcome.wrote_above_its_block = status[3] != 0;
	const auto status_word = [&](std::size_t at) {
		return static_cast<unsigned char>(status[at]) |
		       static_cast<unsigned char>(status[at + 1]) << 8;
	};
	outcome.block_paragraphs = status_word(4);
	outcome.sp_at_first_call = status_word(6);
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
	refuse_unsupported(fixtures, args, conditions);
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
