// CreateProcessW with the standard handles set, and the wait for its end.
#include "process.h"

#include <stdexcept>

namespace {

// An argument quoted so that the child's command line parser gives it
// back as it is: backslashes are doubled only before a quote.
std::wstring quoted(const std::wstring &arg)
{
	if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
		return arg;
	std::wstring result = L"\"";
	std::size_t backslashes = 0;
	for (const wchar_t character : arg) {
		if (character == L'\\') {
			++backslashes;
			continue;
		}
		result.append(character == L'"' ? 2 * backslashes + 1
						: backslashes,
			      L'\\');
		backslashes = 0;
		result += character;
	}
	result.append(2 * backslashes, L'\\');
	return result + L"\"";
}

} // namespace

WindowsProcess::WindowsProcess(const std::wstring &program,
			       const std::vector<std::wstring> &args,
			       const std::wstring &directory,
			       const ProcessStart &start)
{
	std::wstring command_line = quoted(program);
	for (const std::wstring &arg : args)
		command_line += L" " + quoted(arg);
	STARTUPINFOW startup{};
	startup.cb = sizeof startup;
	startup.dwFlags = STARTF_USESTDHANDLES;
	startup.hStdInput = start.input;
	startup.hStdOutput = start.output;
	startup.hStdError = start.errors;
	// The table is only read, whatever the structure's type says.
	std::vector<BYTE> descriptors = start.descriptors;
	if (!descriptors.empty()) {
		startup.cbReserved2 = static_cast<WORD>(descriptors.size());
		startup.lpReserved2 = descriptors.data();
	}
	if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr,
			    TRUE, 0, nullptr, directory.c_str(), &startup,
			    &process_))
		throw std::runtime_error("CreateProcess failed, error " +
					 std::to_string(GetLastError()));
}

WindowsProcess::~WindowsProcess()
{
	if (!ended_) {
		TerminateProcess(process_.hProcess, 1);
		WaitForSingleObject(process_.hProcess, INFINITE);
	}
	CloseHandle(process_.hThread);
	CloseHandle(process_.hProcess);
}

ProcessEnd WindowsProcess::end_within(std::chrono::milliseconds limit)
{
	if (ended_)
		return end_;
	ProcessEnd &end = end_;
	if (WaitForSingleObject(process_.hProcess,
				static_cast<DWORD>(limit.count())) ==
	    WAIT_TIMEOUT) {
		TerminateProcess(process_.hProcess, 1);
		WaitForSingleObject(process_.hProcess, INFINITE);
		end.timed_out = true;
	} else {
		DWORD status = 0;
		GetExitCodeProcess(process_.hProcess, &status);
		end.status = static_cast<int>(status);
	}
	ended_ = true;
	return end;
}
