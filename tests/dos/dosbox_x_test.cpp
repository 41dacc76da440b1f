// What only DOSBox-X shows of QUILM.COM: Ctrl-C typed at its keyboard,
// which DOSBox 0.74 never turns into int 23h, and processors older than a
// 386, which DOSBox 0.74 cannot be.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

#include "cells.h"
#include "dosbox.h"
#include "text_screen.h"

namespace {

// These run on DOSBox-X only: the suite's entries for DOSBox 0.74 leave
// them out.
class DosboxXOnly : public testing::Test {
protected:
	void SetUp() override
	{
		if (emulator_in_use() != Emulator::dosbox_x)
			GTEST_SKIP() << "DOSBox-X only";
	}
};

// Ctrl-C typed at the keyboard while -a draws a picture in reverse video:
// DOS finds it at a write to the console and raises int 23h, quilm's
// handler puts the console back to normal text and goes on to the one in
// force before, which ends the program, as DOS's own does. The marker
// written after the run shows the attribute left in force.
TEST_F(DosboxXOnly, CtrlCTypedWhileDrawing)
{
	const std::string image = repeated(row("reverse", 0x70), 1250);
	const DosOutcome dos = run_in_dosbox({.files = {{"R.SCR", image}},
					      .args = {"-a", "R.SCR"},
					      .in = Stream::console,
					      .out = Stream::console,
					      .marker = "#",
					      .log_calls = true,
					      .ctrl_c_key_after = "reverse"});
	EXPECT_FALSE(dos.run.timed_out) << "Ctrl-C did not end the run";
	// Typed at the keyboard: not the runner's own int 23h.
	EXPECT_FALSE(dos.break_typed);
	EXPECT_EQ(dos.run.signal, SIGINT);
	std::size_t written = 0;
	for (const Call &call : dos.calls)
		if (call.kind == 'W' && call.handle == 1)
			written += call.bytes.size();
	// Each row is "reverse" and CR LF.
	EXPECT_LT(written, image.size() / (row_cells * 2) * 9)
		<< "the picture was drawn to its end";
	ASSERT_EQ(dos.screen.size(), screen_size);
	const std::size_t marker = screen_text(dos.screen).find('#');
	ASSERT_NE(marker, std::string::npos);
	// The text with its line ends has a cell more a row.
	const std::size_t cell = marker - marker / (row_cells + 1);
	EXPECT_EQ(static_cast<int>(dos.screen.at(cell * 2 + 1)), 0x07);
}

struct Processor {
	const char *cputype;
	bool runs; // a 386 or later
};

std::ostream &operator<<(std::ostream &stream, const Processor &processor)
{
	return stream << processor.cputype;
}

class DosboxXOnlyProcessors : public DosboxXOnly,
			      public testing::WithParamInterface<Processor> {};

// An 8086 or a 286 is told QUILM.COM needs a 386, on standard error, with
// status 1 and nothing on standard output, rather than hanging on the
// first 386 instruction. A 386 shows the image: the run itself is sound.
// The runner needs a 386, so QUILM.COM starts from the autoexec.
TEST_P(DosboxXOnlyProcessors, ToldTheyAreTooOld)
{
	const Processor &processor = GetParam();
	const std::string message = "QUILM needs a 386 or later";
	const DosOutcome dos = run_in_dosbox({.files = {{"S.SCR", row("hi")}},
					      .args = {"S.SCR"},
					      .without_runner = true,
					      .cputype = processor.cputype});
	ASSERT_FALSE(dos.run.timed_out);
	ASSERT_EQ(dos.screen.size(), screen_size);
	const bool told =
		screen_text(dos.screen).find(message) != std::string::npos;
	if (processor.runs) {
		EXPECT_EQ(dos.run.status, 0);
		EXPECT_EQ(dos.run.out, "hi\r\n");
		EXPECT_FALSE(told);
	} else {
		EXPECT_EQ(dos.run.status, 1);
		EXPECT_EQ(dos.run.out, "");
		EXPECT_TRUE(told) << screen_text(dos.screen);
	}
}

const Processor processors[] = {
	{"8086", false},
	{"286", false},
	{"386", true},
};

std::string processor_name(const testing::TestParamInfo<Processor> &info)
{
	return std::string("cpu_") + info.param.cputype;
}

INSTANTIATE_TEST_SUITE_P(Processors, DosboxXOnlyProcessors,
			 testing::ValuesIn(processors), processor_name);

} // namespace
