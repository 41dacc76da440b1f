// quilm running on a POSIX system under its conditions: the one way the
// tests start it there. Where a standard stream is on a pseudo-terminal the
// test reads what it shows and types into it while it runs.
#ifndef QUILM_TESTS_QUILM_PROCESS_H
#define QUILM_TESTS_QUILM_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "run_quilm.h"

class QuilmProcess {
public:
	// Starts quilm with args in run's fixture directory, its standard
	// streams as the conditions say. Files go to run's streams.
	QuilmProcess(const RunDirectories &run,
		     const std::vector<std::string> &args,
		     const Conditions &conditions);
	// A program still running is killed.
	~QuilmProcess();
	QuilmProcess(const QuilmProcess &) = delete;
	QuilmProcess &operator=(const QuilmProcess &) = delete;

	// Everything the terminal has shown, once it shows expected or the
	// time is up.
	std::string
	read_until(const std::string &expected,
		   std::chrono::milliseconds limit = std::chrono::seconds(5));
	void type(const std::string &keys);
	// Sends the program a signal, as kill(1) does.
	void send(int signal_number);
	// Sends the signal to the program's one thread alone. The system
	// queues it there with those the program raises itself, and takes
	// the lowest-numbered first, where one sent to the process waits
	// behind them.
	void send_to_thread(int signal_number);

	// The exit status once the program has ended, or -1 while it still
	// runs after limit or when it ended otherwise.
	int status_within(std::chrono::milliseconds limit);

	// The running program's process, as the system knows it.
	pid_t pid() const { return child_->pid(); }

	// Calls the conditions' while_running, ends the input, waits for the
	// program at most the time limit and collects what it wrote.
	Outcome finish();

private:
	bool ended_within(std::chrono::milliseconds limit);
	// Takes what the output pipe has within limit; false when nothing came,
	// as at its end.
	bool read_output(std::chrono::milliseconds limit);
	// What to do while waiting for the program: read its output pipe,
	// if it has one.
	ChildProcess::Meanwhile meanwhile();

	const RunDirectories &run_;
	Conditions conditions_;
	int input_writer_ = -1;  // the write end of an input pipe
	int output_reader_ = -1; // the read end of an output pipe
	std::optional<ChildProcess> child_;
	std::string shown_;
	std::string piped_; // what came through the output pipe
};

#endif
