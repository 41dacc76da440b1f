// Running quilm.exe on Windows: a child process with its standard handles
// set, found beside the test program.
#include "run_quilm.h"

#include "process.h"

#include <winioctl.h>

#include <cstdint>
#include <stdexcept>

namespace {

// A handle the child inherits.
HANDLE inherited_file(const std::string &path, DWORD access, DWORD creation)
{
	SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
	const HANDLE handle = CreateFileW(
		utf16_of(path).c_str(), access,
		FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
		&inherit, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (handle == INVALID_HANDLE_VALUE)
		throw std::runtime_error("cannot open " + path);
	return handle;
}

// The console's input or output, for the program to inherit.
HANDLE inherited_console(const wchar_t *name)
{
	SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
	const HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
					  FILE_SHARE_READ | FILE_SHARE_WRITE,
					  &inherit, OPEN_EXISTING, 0, nullptr);
	if (handle == INVALID_HANDLE_VALUE)
		throw std::runtime_error("cannot open the console");
	return handle;
}

bool have_console()
{
	// CONOUT$ names the console even when standard output is redirected. No security attributes
	// are given, so a child cannot inherit this handle.
	const HANDLE output =
		CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
			    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
			    OPEN_EXISTING, 0, nullptr);
	DWORD mode = 0;
	const bool console = output != INVALID_HANDLE_VALUE &&
			     GetConsoleMode(output, &mode) != 0;
	if (output != INVALID_HANDLE_VALUE)
		CloseHandle(output);
	return console;
}

} // namespace

std::wstring utf16_of(const std::string &utf8)
{
	return path_of(utf8).wstring();
}

std::wstring program()
{
	wchar_t tests[MAX_PATH];
	GetModuleFileNameW(nullptr, tests, MAX_PATH);
	return (std::filesystem::path(tests).parent_path() / L"quilm.exe")
		.wstring();
}

const char *unsupported_here(const std::vector<Fixture> &fixtures,
			     const std::vector<std::string> & /*args*/,
			     const Conditions &conditions)
{
	switch (conditions.output) {
	case Stdout::pipe:
		return "pipe read while the program runs";
	case Stdout::terminal:
	case Stdout::file:
	// Every write fails on a file opened for reading only.
	case Stdout::full:
	case Stdout::closed:
	case Stdout::broken_pipe:
		break;
	}
	// The terminal is the console here, which the tests have when they
	// run on a pseudo-terminal.
	if (conditions.uses_terminal() && !have_console())
		return "console";
	if (conditions.sigpipe_ignored)
		return "SIGPIPE";
	if (!conditions.ignored_signals.empty())
		return "POSIX signals";
	if (conditions.open_files != 0)
		return "descriptor limit";
	switch (conditions.input_is) {
	case Stdin::unreadable:
		return "directory to read as standard input";
	case Stdin::closed:
		return "closed standard input";
	case Stdin::file:
	case Stdin::open_pipe:
	case Stdin::terminal:
		break;
	}
	for (const Fixture &fixture : fixtures) {
		switch (fixture.kind) {
		case Fixture::unreadable:
			return "file that opens but cannot be read";
		case Fixture::endless:
		case Fixture::file:
			break;
		}
	}
	return nullptr;
}

// An image that never ends within a run: a sparse file of 1 TiB, which
// takes no room and whose zeros would take many minutes to read.
void make_special(const ScratchDirectory &files, const Fixture &fixture)
{
	if (fixture.kind != Fixture::endless)
		throw std::logic_error("no way to make " + fixture.name);
	const HANDLE file =
		CreateFileW(utf16_of(files.path() + "/" + fixture.name).c_str(),
			    GENERIC_WRITE, 0, nullptr, CREATE_NEW,
			    FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
		throw std::runtime_error("cannot make " + fixture.name);
	DWORD returned = 0;
	DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0,
			&returned, nullptr);
	LARGE_INTEGER size{};
	size.QuadPart = std::int64_t{1} << 40;
	const bool made = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) &&
			  SetEndOfFile(file);
	CloseHandle(file);
	if (!made)
		throw std::runtime_error("cannot size " + fixture.name);
}

Outcome run_quilm(const std::vector<Fixture> &fixtures,
		  const std::vector<std::string> &args,
		  const Conditions &conditions)
{
	refuse_unsupported(fixtures, args, conditions);
	const RunDirectories run(fixtures, conditions.input);
	const std::string out_path = run.stream("stdout");

	// The input is a pipe whose write end stays here, or a file.
	HANDLE input = nullptr;
	HANDLE input_writer = nullptr;
	const bool input_is_pipe = conditions.input_is_pipe();
	if (input_is_pipe) {
		SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
		if (!CreatePipe(&input, &input_writer, &inherit, 0))
			throw std::runtime_error("CreatePipe failed");
		SetHandleInformation(input_writer, HANDLE_FLAG_INHERIT, 0);
		DWORD written = 0;
		WriteFile(input_writer, conditions.input.data(),
			  static_cast<DWORD>(conditions.input.size()), &written,
			  nullptr);
	} else if (conditions.input_is == Stdin::terminal) {
		input = inherited_console(L"CONIN$");
	} else {
		input = inherited_file(run.stream("stdin"), GENERIC_READ,
				       OPEN_EXISTING);
	}
	// A pipe nobody reads: its read end is closed before the program
	// starts.
	HANDLE output = nullptr;
	switch (conditions.output) {
	case Stdout::broken_pipe: {
		SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
		HANDLE unread = nullptr;
		if (!CreatePipe(&unread, &output, &inherit, 0))
			throw std::runtime_error("CreatePipe failed");
		CloseHandle(unread);
		run.streams.write({"stdout", ""});
		break;
	}
	case Stdout::terminal:
		output = inherited_console(L"CONOUT$");
		break;
	case Stdout::full:
		run.streams.write({"stdout", ""});
		output = inherited_file(out_path, GENERIC_READ, OPEN_EXISTING);
		break;
	case Stdout::closed: // no handle at all
		break;
	case Stdout::file:
	case Stdout::pipe:
		output = inherited_file(out_path, GENERIC_WRITE, CREATE_ALWAYS);
		break;
	}
	// 2>&1: one handle, so that both streams write at one position.
	const HANDLE errors =
		conditions.errors_with_output ? output
		: conditions.errors_on_terminal
			? inherited_console(L"CONOUT$")
			: inherited_file(run.stream("stderr"), GENERIC_WRITE,
					 CREATE_ALWAYS);

	std::vector<std::wstring> wide_args;
	for (const std::string &arg : args)
		wide_args.push_back(utf16_of(arg));
	WindowsProcess quilm(program(), wide_args, utf16_of(run.files.path()),
			     {input, output, errors});
	// The program has its own handles now.
	CloseHandle(input);
	if (output != nullptr)
		CloseHandle(output);
	if (errors != output)
		CloseHandle(errors);
	if (conditions.while_running) {
		conditions.while_running(out_path);
		CloseHandle(input_writer);
		input_writer = nullptr;
	}

	const ProcessEnd end = quilm.end_within(conditions.time_limit);
	Outcome outcome;
	outcome.status = end.status;
	outcome.timed_out = end.timed_out;
	if (input_writer != nullptr)
		CloseHandle(input_writer);
	run.collect(outcome);
	return outcome;
}
