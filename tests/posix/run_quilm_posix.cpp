// The case table's runs on a POSIX system, which can make every condition
// and every kind of fixture.
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "quilm_process.h"

const char *unsupported_here(const std::vector<Fixture> & /*fixtures*/,
			     const std::vector<std::string> & /*args*/,
			     const Conditions & /*conditions*/)
{
	return nullptr;
}

// Links to what the kernel gives: a process's own memory opens, but its
// first page is not mapped, so that the first read fails; /dev/zero never
// ends.
void make_special(const ScratchDirectory &files, const Fixture &fixture)
{
	const std::filesystem::path path =
		path_of(files.path()) / path_of(fixture.name);
	std::filesystem::create_directories(path.parent_path());
	const char *target = fixture.kind == Fixture::unreadable
				     ? "/proc/self/mem"
				     : "/dev/zero";
	if (symlink(target, path.c_str()) != 0)
		throw std::runtime_error("cannot link " + fixture.name);
}

Outcome run_quilm(const std::vector<Fixture> &fixtures,
		  const std::vector<std::string> &args,
		  const Conditions &conditions)
{
	refuse_unsupported(fixtures, args, conditions);
	const RunDirectories run(fixtures, conditions.input);
	QuilmProcess quilm(run, args, conditions);
	return quilm.finish();
}
