// What the Windows layer does with the files and names a user gives it:
// images other programs hold open, wildcards over names outside the Basic
// Multilingual Plane, names spelled as the folder has them, and the order
// of names the system's comparison cannot tell apart.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cells.h"
#include "console.h"
#include "process.h"
#include "run_quilm.h"

namespace {

// How another program holds the image while quilm reads it.
struct Holder {
	const char *what;
	DWORD access;
	DWORD sharing; // what the holder lets others do meanwhile
};

void PrintTo(const Holder &holder, std::ostream *out)
{
	*out << holder.what;
}

class HeldImage : public testing::TestWithParam<Holder> {};

// quilm asks for reading alone, so that whatever lets others read lets it
// in: asking for writing too would meet "Can't open" here.
TEST_P(HeldImage, OpensWhenOthersLetItBeRead)
{
	const Holder &holder = GetParam();
	const ScratchDirectory directory;
	directory.write({"held.scr", row("held")});
	const std::wstring path = utf16_of(directory.path() + "/held.scr");
	const HANDLE held = CreateFileW(path.c_str(), holder.access,
					holder.sharing, nullptr, OPEN_EXISTING,
					FILE_ATTRIBUTE_NORMAL, nullptr);
	ASSERT_NE(held, INVALID_HANDLE_VALUE);
	const Outcome outcome = run_quilm({}, {directory.path() + "/held.scr"});
	CloseHandle(held);
	EXPECT_EQ(outcome.out, "held\r\n");
	EXPECT_EQ(outcome.err, "");
	EXPECT_EQ(outcome.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
	Windows, HeldImage,
	testing::Values(Holder{"read_shared_for_reading", GENERIC_READ,
			       FILE_SHARE_READ},
			// A program still writing it, letting others only read.
			Holder{"written_shared_for_reading", GENERIC_WRITE,
			       FILE_SHARE_READ}),
	[](const testing::TestParamInfo<Holder> &param) {
		return std::string(param.param.what);
	});

struct Match {
	const char *pattern;
	std::vector<std::string> matched; // the files' lines, sorted
};

// ? takes one character, a surrogate pair among them, and * any run of
// them, as quilm's own matcher has it: the system's search would take a
// pair for two characters, and match ?*? against nothing.
TEST(WindowsWildcards, CharactersOutsideTheBasicMultilingualPlane)
{
	// U+1F600 and U+10400, each a surrogate pair in UTF-16.
	const std::vector<Fixture> fixtures = {
		{"a.scr", row("a")},
		{"\U0001F600.scr", row("smile")},
		{"ab.scr", row("ab")},
		{"\U0001F600\U0001F600.scr", row("two smiles")},
		{"a\U00010400b.scr", row("a deseret b")},
	};
	const Match cases[] = {
		{"?.scr", {"a", "smile"}},
		{"??.scr", {"ab", "two smiles"}},
		{"???.scr", {"a deseret b"}},
		{"?*?.scr", {"a deseret b", "ab", "two smiles"}},
		{"*??.scr", {"a deseret b", "ab", "two smiles"}},
		{"\U0001F600*.scr", {"smile", "two smiles"}},
		{"*\U0001F600.scr", {"smile", "two smiles"}},
		{"a?b.scr", {"a deseret b"}},
	};
	for (const Match &match : cases) {
		const Outcome outcome = run_quilm(fixtures, {match.pattern});
		std::vector<std::string> lines;
		for (const std::string &line : sorted_lines(outcome.out))
			lines.push_back(line.substr(0, line.find('\r')));
		EXPECT_EQ(lines, match.matched) << match.pattern;
		EXPECT_EQ(outcome.err, "") << match.pattern;
	}
}

struct Spelling {
	const char *pattern;
	const char *shown; // the name in the message
};

// A match is passed on as the folder spells it, not as the pattern or the
// upper case the matching is done in: the files here are held open by
// this test with no sharing, so that quilm cannot open them, and their
// messages show the spelling.
TEST(WindowsWildcards, MatchesAreSpelledAsOnDisk)
{
	const ScratchDirectory directory;
	std::vector<HANDLE> held;
	for (const char *name : {"sub", "b\u00e4d"}) {
		directory.write({name, row("held")});
		held.push_back(CreateFileW(
			utf16_of(directory.path() + "/" + name).c_str(),
			GENERIC_READ, 0, nullptr, OPEN_EXISTING,
			FILE_ATTRIBUTE_NORMAL, nullptr));
		ASSERT_NE(held.back(), INVALID_HANDLE_VALUE);
	}
	const Spelling cases[] = {
		{"S?B", "sub"},
		{"*Ub", "sub"},
		{"B\u00c4?", "b\u00e4d"},
		{"?\u00c4*", "b\u00e4d"},
	};
	for (const Spelling &spelling : cases) {
		const std::string folder = directory.path() + "\\";
		const Outcome outcome =
			run_quilm({}, {folder + spelling.pattern});
		EXPECT_EQ(outcome.err,
			  "Can't open " + folder + spelling.shown + "\r\n")
			<< spelling.pattern;
		EXPECT_EQ(outcome.out, "") << spelling.pattern;
	}
	for (const HANDLE handle : held)
		CloseHandle(handle);
}

int compare(const std::wstring &left, const std::wstring &right, DWORD flags)
{
	return CompareStringEx(LOCALE_NAME_USER_DEFAULT, flags, left.data(),
			       static_cast<int>(left.size()), right.data(),
			       static_cast<int>(right.size()), nullptr, nullptr,
			       0);
}

// Names the system's comparison calls equal, in either case and exactly,
// as it does names that differ only in soft hyphens, come in the order of
// their UTF-16 code units: always the same, whatever order the folder
// holds them in.
TEST(WindowsWildcards, NamesTheSystemCallsEqualComeInCodeUnitOrder)
{
	const std::vector<std::string> names = {
		"a\u00adb.scr", // soft hyphen, U+00AD, sorts after b
		"ab.scr",
		"\u00adab.scr",
	};
	for (const std::string &name : names)
		for (const DWORD flags : {DWORD{NORM_IGNORECASE}, DWORD{0}})
			ASSERT_EQ(compare(utf16_of(name), utf16_of("ab.scr"),
					  flags),
				  CSTR_EQUAL)
				<< name
				<< ": the system tells it from ab.scr, "
				   "so this is no tie";
	// Made in each order, so that the folder's own order cannot pass
	// for the right one.
	std::vector<Fixture> fixtures;
	for (std::size_t i = 0; i < names.size(); ++i)
		fixtures.push_back({names[i], row(std::to_string(i))});
	for (const bool reversed : {false, true}) {
		if (reversed)
			std::reverse(fixtures.begin(), fixtures.end());
		const Outcome outcome = run_quilm(fixtures, {"*.scr"});
		// In code units: ab, a<U+00AD>b, <U+00AD>ab.
		EXPECT_EQ(outcome.out, "1\r\n0\r\n2\r\n")
			<< (reversed ? "made in reverse" : "made in order");
	}
}

// Two names that differ only in case come lower case first. No program
// under wine can make both in one folder, so the build host makes them:
// ctest runs this as Wildcards.NamesInTwoCases.
TEST(WildcardsMadeOnTheHost, NamesThatDifferOnlyInCaseComeLowerCaseFirst)
{
	const char *const folder = std::getenv("QUILM_TWO_CASES");
	if (folder == nullptr)
		GTEST_SKIP() << "no folder holding A.scr and a.scr: ctest "
				"runs this as Wildcards.NamesInTwoCases";
	const Outcome outcome = run_quilm({}, {std::string(folder) + "/?.scr"});
	EXPECT_EQ(outcome.out, "lower\r\nupper\r\n");
	EXPECT_EQ(outcome.err, "");
}

HANDLE inherited(const wchar_t *path, DWORD access)
{
	SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
	return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE,
			   &inherit, OPEN_EXISTING, 0, nullptr);
}

// A character device that is no console, such as a serial port, is
// written to as a file is: it gets the whole start-up sequence, where a
// console gets the erase alone. The device here is a pseudo-terminal
// opened by its name, which script(1) records: ctest runs this as
// CharacterDevice.OnAPseudoTerminal.
TEST(CharacterDevice, NoConsoleGetsTheStartOfAFile)
{
	const char *const typescript = std::getenv("QUILM_TYPESCRIPT");
	const char *const name = std::getenv("QUILM_DEVICE");
	if (typescript == nullptr || name == nullptr)
		GTEST_SKIP()
			<< "no terminal recorded by script(1): ctest "
			   "runs this as CharacterDevice.OnAPseudoTerminal";
	// The host's root is wine's drive Z:.
	const HANDLE device = inherited(
		utf16_of(std::string("Z:") + name).c_str(), GENERIC_WRITE);
	ASSERT_NE(device, INVALID_HANDLE_VALUE) << name;
	DWORD mode = 0;
	ASSERT_EQ(GetFileType(device), static_cast<DWORD>(FILE_TYPE_CHAR));
	ASSERT_FALSE(GetConsoleMode(device, &mode)) << "it is a console";

	const ScratchDirectory directory;
	directory.write({"device.scr", row("on the device", 0x70)});
	const HANDLE nothing = inherited(L"NUL", GENERIC_READ | GENERIC_WRITE);
	WindowsProcess quilm(program(), {L"-a", L"device.scr"},
			     utf16_of(directory.path()),
			     {nothing, device, nothing});
	CloseHandle(device);
	CloseHandle(nothing);
	ASSERT_FALSE(quilm.end_within(std::chrono::seconds(20)).timed_out);

	// script(1) records what quilm wrote a moment after it was written.
	const std::string picture = START RESET REVERSE "on the device";
	bool recorded = false;
	for (int waited = 0; waited < 5000 && !recorded; waited += 10) {
		recorded = read_file(typescript).find(picture) !=
			   std::string::npos;
		if (!recorded)
			Sleep(10);
	}
	EXPECT_TRUE(recorded)
		<< "the device did not get the start-up sequence of a file";
}

struct LineBreak {
	const char *what;
	std::string name;
	std::string message; // standard error, in a file
};

void PrintTo(const LineBreak &line_break, std::ostream *out)
{
	*out << line_break.what;
}

class MessageInAFile : public testing::TestWithParam<LineBreak> {};

// A message in a file is text, each of its lines ending in CR LF, those a
// name brings too, however close together.
TEST_P(MessageInAFile, EveryLineOfANameEndsInCrLf)
{
	const LineBreak &line_break = GetParam();
	const Outcome outcome = run_quilm({}, {line_break.name});
	EXPECT_EQ(outcome.err, line_break.message);
	EXPECT_EQ(outcome.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
	Windows, MessageInAFile,
	testing::Values(
		LineBreak{"two_together", "a\n\nb.scr",
			  "Can't open a\r\n\r\nb.scr\r\n"},
		LineBreak{"first", "\na.scr", "Can't open \r\na.scr\r\n"},
		LineBreak{"last", "a.scr\n", "Can't open a.scr\r\n\r\n"},
		LineBreak{"three_apart", "a\nb\nc.scr",
			  "Can't open a\r\nb\r\nc.scr\r\n"}),
	[](const testing::TestParamInfo<LineBreak> &param) {
		return std::string(param.param.what);
	});

// Starts the program (quilm.exe unless another is named) with args in
// folder, as start has it, and waits for it to end: its exit status, or -1
// when it was still running after 20 seconds and was ended. The handles
// stay the caller's.
int run_started(const std::vector<std::string> &args, const std::string &folder,
		const ProcessStart &start, const std::wstring &name = program())
{
	std::vector<std::wstring> words;
	for (const std::string &arg : args)
		words.push_back(utf16_of(arg));
	WindowsProcess started(name, words, utf16_of(folder), start);
	return started.end_within(std::chrono::seconds(20)).status;
}

// The writes quilm makes on a pipe that keeps each apart, as a message of
// its own, read back one by one.
std::vector<std::string>
writes_into_a_message_pipe(const std::vector<Fixture> &fixtures,
			   const std::vector<std::string> &args)
{
	const ScratchDirectory directory;
	for (const Fixture &fixture : fixtures)
		directory.write(fixture);
	const std::wstring name = L"\\\\.\\pipe\\quilm-writes-" +
				  std::to_wstring(GetCurrentProcessId());
	const HANDLE reader = CreateNamedPipeW(
		name.c_str(), PIPE_ACCESS_INBOUND,
		PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0,
		65536, 0, nullptr);
	if (reader == INVALID_HANDLE_VALUE)
		return {};
	const HANDLE writer = inherited(name.c_str(), GENERIC_WRITE);
	const HANDLE nothing = inherited(L"NUL", GENERIC_READ | GENERIC_WRITE);
	std::vector<std::string> writes;
	// quilm may write more than the pipe holds: it is read meanwhile,
	// until quilm's end breaks it.
	std::thread reading([&] {
		std::string message(65536, '\0');
		DWORD read = 0;
		while (ReadFile(reader, message.data(),
				static_cast<DWORD>(message.size()), &read,
				nullptr))
			writes.push_back(message.substr(0, read));
	});
	run_started(args, directory.path(), {nothing, writer, nothing});
	CloseHandle(writer);
	CloseHandle(nothing);
	reading.join();
	CloseHandle(reader);
	return writes;
}

// A pipe, as a file, gets blocks of 512 bytes, CR LFs counted, and what
// is left at the end.
TEST(WindowsOutput, APipeGetsBlocksOf512Bytes)
{
	std::string image;
	std::string text;
	for (int i = 10; i < 30; ++i) {
		const std::string line =
			"row " + std::to_string(i) + std::string(74, 'x');
		image += row(line);
		text += line + "\r\n";
	}
	const std::vector<std::string> writes =
		writes_into_a_message_pipe({{"rows.scr", image}}, {"rows.scr"});
	ASSERT_FALSE(writes.empty()) << "nothing came through the pipe";
	std::string joined;
	for (const std::string &write : writes)
		joined += write;
	EXPECT_EQ(joined, text);
	for (std::size_t i = 0; i + 1 < writes.size(); ++i)
		EXPECT_EQ(writes[i].size(), 512u) << "write " << i;
	EXPECT_LE(writes.back().size(), 512u);
}

// A parent may hand its child the C runtime's descriptors as a table
// (STARTUPINFO's lpReserved2), as the C runtime's own spawn does, with
// handles other than the standard ones. Messages go where descriptor 2
// does, and ask it whether it is the console: here descriptor 2 is a file
// and the standard error handle the console. The test needs a console of
// its own: ctest runs it as DescriptorTable.OnAPseudoTerminal, its output
// in a file so that a skip shows.
TEST(DescriptorTable, MessagesGoWhereDescriptor2Goes)
{
	const Console console;
	if (console.mode() == 0)
		GTEST_SKIP() << "no console: ctest runs this as "
				"DescriptorTable.OnAPseudoTerminal";
	const ScratchDirectory directory;
	directory.write({"image.scr", row("shown")});
	const std::string folder = directory.path() + "/";
	for (const char *name :
	     {"descriptor-1", "standard-output", "descriptor-2"})
		directory.write({name, ""});
	const HANDLE nothing = inherited(L"NUL", GENERIC_READ);
	const HANDLE descriptors[] = {
		nothing,
		inherited(utf16_of(folder + "descriptor-1").c_str(),
			  GENERIC_WRITE),
		inherited(utf16_of(folder + "descriptor-2").c_str(),
			  GENERIC_WRITE)};
	const HANDLE output = inherited(
		utf16_of(folder + "standard-output").c_str(), GENERIC_WRITE);
	const HANDLE console_output =
		inherited(L"CONOUT$", GENERIC_READ | GENERIC_WRITE);
	// The count, a byte of flags for each descriptor (open), then their
	// handles, packed.
	constexpr unsigned count = 3;
	ProcessStart start{
		nothing, output, console_output,
		std::vector<BYTE>(sizeof count + count * (1 + sizeof(HANDLE)))};
	BYTE *const table = start.descriptors.data();
	std::memcpy(table, &count, sizeof count);
	std::memset(table + sizeof count, 0x01, count);
	std::memcpy(table + sizeof count + count, descriptors,
		    sizeof descriptors);
	// cmd writes to the standard output handle: where its echo lands
	// shows whether the standard handles stay as the parent set them.
	wchar_t system[MAX_PATH] = {};
	GetSystemDirectoryW(system, MAX_PATH);
	const int echoed =
		run_started({"/c", "echo", "standard"}, folder, start,
			    std::wstring(system) + L"\\cmd.exe");
	console.clear();
	const int status =
		run_started({"image.scr", "missing.scr"}, folder, start);
	for (const HANDLE handle : descriptors)
		CloseHandle(handle);
	CloseHandle(output);
	CloseHandle(console_output);

	ASSERT_EQ(echoed, 0) << "cmd did not run";
	if (directory.read("descriptor-1").starts_with("standard"))
		GTEST_SKIP() << "this C runtime makes the standard handles "
				"follow the table it is given (cmd's echo "
				"landed where descriptor 1 goes), so the "
				"standard error handle is descriptor 2's "
				"and no test can tell them apart: one that "
				"leaves them as the parent set them shows "
				"where messages go";
	EXPECT_EQ(directory.read("standard-output"), "standard\r\n");
	EXPECT_EQ(status, 1);
	EXPECT_EQ(directory.read("descriptor-1"), "shown\r\n");
	EXPECT_EQ(directory.read("descriptor-2"), "Can't open missing.scr\r\n");
	EXPECT_EQ(console.rows(), std::vector<std::string>{});
}

} // namespace
