// An image read that a signal interrupts: a slow pipe or FIFO is read on,
// as from a program that writes it a little at a time. No run of quilm can
// show it, as every signal quilm handles ends the run; a handler of the
// test's own interrupts the read here.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform.h"

namespace {

using namespace std::chrono_literals;

void ignore_signal(int /*signal*/) {}

TEST(InterruptedRead, IsTriedAgain)
{
	int ends[2];
	ASSERT_EQ(pipe(ends), 0);
	struct sigaction interrupt = {};
	interrupt.sa_handler = ignore_signal; // and no SA_RESTART
	struct sigaction before = {};
	sigaction(SIGUSR1, &interrupt, &before);
	unsigned char buffer[16] = {};
	long count = 0;
	std::thread reader([&] {
		count = platform::read_image(ends[0], buffer, sizeof buffer);
	});
	// The reader waits in the read of the empty pipe when the signal
	// comes, twice, and only then are there bytes to read.
	for (int i = 0; i < 2; ++i) {
		std::this_thread::sleep_for(100ms);
		pthread_kill(reader.native_handle(), SIGUSR1);
	}
	std::this_thread::sleep_for(50ms);
	ASSERT_EQ(write(ends[1], "cell", 4), 4);
	reader.join();
	sigaction(SIGUSR1, &before, nullptr);
	EXPECT_EQ(count, 4) << "the interrupted read was taken as an error";
	EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 4), "cell");
	close(ends[0]);
	close(ends[1]);
}

} // namespace
