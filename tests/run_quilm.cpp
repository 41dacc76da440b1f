/*
 * Gives the test runs their shared ground: fixtures and standard input are written into two
 * scratch directories, and what the program wrote is read back from the second. Names stay UTF-8
 * strings and become paths only where the file system is called, through one pair of conversions.
 * Conditions a system cannot make are refused by exception.
 */
#include "run_quilm.h"

#include "launcher.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

fs::path path_of(const std::string &utf8)
{
	// Built from char8_t, since a path made from plain char takes the native narrow encoding,
	// which need not be UTF-8 on Windows.
	return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const fs::path &path)
{
	const std::u8string name = path.u8string();
	return {name.begin(), name.end()};
}

std::string read_file(const std::string &path)
{
	std::ifstream file(path_of(path), std::ios::binary);
	std::ostringstream bytes;
	// A file that did not open or is empty inserts nothing, which leaves the result "".
	bytes << file.rdbuf();
	return bytes.str();
}

std::vector<std::string> sorted_lines(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream stream(text);
	// A final line end adds no empty line: "b\na\n" gives {"a", "b"}.
	for (std::string line; std::getline(stream, line);)
		lines.push_back(line);
	std::sort(lines.begin(), lines.end());
	return lines;
}

void refuse_unsupported(const std::vector<Fixture> &fixtures,
			const std::vector<std::string> &args,
			const Conditions &conditions)
{
	if (const char *lacking = unsupported_here(fixtures, args, conditions))
		throw std::logic_error(std::string("this system has no ") +
				       lacking);
}

std::vector<std::string> quilm_command(const std::vector<std::string> &args)
{
	// With no comma between the macros, adjacent literals would fuse into one word, so a launcher
	// must bring its own trailing comma.
	std::vector<std::string> words = {QUILM_LAUNCHER QUILM_BINARY};
	words.insert(words.end(), args.begin(), args.end());
	return words;
}

ScratchDirectory::ScratchDirectory()
{
	std::random_device random;
	for (int tries = 0; tries < 100; ++tries) {
		const fs::path path =
			fs::temp_directory_path() /
			("quilm-test-" + std::to_string(random()));
		// False means the directory already exists, so another number is tried.
		if (fs::create_directory(path)) {
			path_ = utf8_of(path);
			return;
		}
	}
	throw std::runtime_error("no scratch directory could be made");
}

ScratchDirectory::~ScratchDirectory()
{
	// Taking the error code keeps a failed removal from throwing out of the destructor.
	std::error_code ignored;
	fs::remove_all(path_of(path_), ignored);
}

void ScratchDirectory::write(const Fixture &fixture) const
{
	if (fixture.kind != Fixture::file)
		throw std::logic_error(fixture.name + " is no plain file");
	const fs::path path = path_of(path_) / path_of(fixture.name);
	fs::create_directories(path.parent_path());
	std::ofstream file(path, std::ios::binary);
	file << fixture.bytes;
	if (!file)
		throw std::runtime_error("cannot write fixture " +
					 fixture.name);
}

std::string ScratchDirectory::read(const std::string &name) const
{
	return read_file(path_ + "/" + name);
}

RunDirectories::RunDirectories(const std::vector<Fixture> &fixtures,
			       const std::string &input)
{
	for (const Fixture &fixture : fixtures) {
		if (fixture.kind == Fixture::file)
			files.write(fixture);
		else
			make_special(files, fixture);
	}
	streams.write({"stdin", input});
}

void RunDirectories::collect(Outcome &outcome) const
{
	outcome.out = streams.read("stdout");
	outcome.err = streams.read("stderr");
}
