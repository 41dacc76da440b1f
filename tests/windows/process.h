// A program the tests start on Windows: the one place that calls
// CreateProcessW, gives the child its three standard handles and waits for
// it with a time limit.
#ifndef QUILM_TESTS_PROCESS_H
#define QUILM_TESTS_PROCESS_H

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

// What a child starts with: its standard handles, which must be
// inheritable, nullptr for none, and the C runtime's descriptors as a
// table (STARTUPINFO's lpReserved2) when one is given.
struct ProcessStart {
	HANDLE input = nullptr;
	HANDLE output = nullptr;
	HANDLE errors = nullptr;
	std::vector<BYTE> descriptors;
};

// How a child ended.
struct ProcessEnd {
	int status = -1;        // the exit code, or -1 when it did not exit
	bool timed_out = false; // still running at the limit, and ended
};

class WindowsProcess {
public:
	// Starts program with args in directory, each argument quoted so
	// that the child's command line parser gives it back as it is. The
	// handles stay the caller's: the child has its own once started.
	WindowsProcess(const std::wstring &program,
		       const std::vector<std::wstring> &args,
		       const std::wstring &directory,
		       const ProcessStart &start);
	// A child still running is ended.
	~WindowsProcess();
	WindowsProcess(const WindowsProcess &) = delete;
	WindowsProcess &operator=(const WindowsProcess &) = delete;

	// How the child ended, ended at the limit if it runs that long.
	ProcessEnd end_within(std::chrono::milliseconds limit);

private:
	PROCESS_INFORMATION process_{};
	bool ended_ = false;
	ProcessEnd end_;
};

#endif
