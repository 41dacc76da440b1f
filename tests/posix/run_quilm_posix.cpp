// The case table's runs on a POSIX system, which can make every condition.
#include "quilm_process.h"

const char *unsupported_here(const std::vector<std::string> & /*args*/,
			     const Conditions & /*conditions*/)
{
	return nullptr;
}

Outcome run_quilm(const std::vector<Fixture> &fixtures,
		  const std::vector<std::string> &args,
		  const Conditions &conditions)
{
	const RunDirectories run(fixtures, conditions.input);
	QuilmProcess quilm(run, args, conditions);
	return quilm.finish();
}
