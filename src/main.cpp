// quilm: print saved text-mode screen images as text.
#include <cstring>

#include "attribute.h"
#include "message.h"
#include "output.h"
#include "platform.h"
#include "run.h"
#include "screen.h"

namespace {

// Descriptor 1 is standard output on every system quilm runs on. The
// constructor sets every member that is read before it is written.
QUILM_WRITTEN_BEFORE_READ Output standard_output(1);

// Its lines, each ended with the system's line end wherever it goes.
constexpr const char *usage[] = {"Usage:\tquilm [-a] file ...",
				 "\t\t-a Use ansi codes"};

// Clears an ANSI console and turns line wrap off. Files and pipes get it
// exactly so, for the programs that read saved output, and so does the
// DOS console, whose ANSI driver it was made for. Its leading "m" and
// the two blanks taken back are harmless on a DOS screen, which the erase
// wipes.
constexpr char start_sequence[] = "m\x1b[=7l  \b\b\x1b[2J";

// Terminals and consoles of today keep the erased screen in their history,
// where the "m" and the blanks would stay, and none turns wrap off on
// "=7l", which some show or log as an error; so they get the erase alone.
// They leave the cursor where it stood on the erase, so the picture is put
// at the top left by hand.
constexpr char terminal_start_sequence[] = "\x1b[2J\x1b[H";

// The start-up sequence leaves the cursor at the top left, and the picture
// is waited on once it is out: on a screen just as tall as the picture,
// the last row's line end would scroll the first row out of sight. Where
// the screen is narrower than a row, rows wrap onto more lines than their
// line ends tell, and the picture is left as it comes.
void keep_picture_on_screen(Output &out)
{
	const platform::ScreenSize screen = platform::screen_size();
	if (screen.columns >= static_cast<int>(ScreenRenderer::row_cells))
		out.keep_picture_on(screen.rows);
}

// Writes out what is left of the output and ends the run with status, or
// with 1 after saying so if the output could not be written.
int finish(Output &out, int status)
{
	out.flush();
	if (out.failed()) {
		report(out, "Can't write", "output");
		return 1;
	}
	return status;
}

} // namespace

int main(int argc, char *argv[])
{
	platform::set_binary_output();
	int count = 0;
	char **args = platform::arguments(argc, argv, &count);
	Run run;
	if (count > 0 && std::strcmp(args[0], "-a") == 0) {
		run.ansi_mode = true;
		--count;
		++args;
	}
	Output &out = standard_output;
	if (count == 0) {
		for (const char *line : usage)
			report(out, line);
		return 1;
	}
	// Asked for, the usage is what the run shows, and no failure.
	if (platform::asks_for_usage(args[0])) {
		for (const char *line : usage)
			out.put_line(line);
		return finish(out, 0);
	}
	char **const files = platform::expand_wildcards(args, &count);

	if (run.ansi_mode) {
		if (out.terminal()) {
			platform::enable_escape_sequences();
			out.put(platform::terminal_takes_start_sequence()
					? start_sequence
					: terminal_start_sequence);
			keep_picture_on_screen(out);
		} else {
			out.put(start_sequence);
		}
	}
	int status = 0;
	// Once output has failed, nothing more can be shown: no further file
	// is opened and there is no picture to wait over.
	for (int i = 0; i < count && !out.failed(); ++i) {
		if (!show_screen_file(files[i], run, out))
			status = 1;
	}
	if (run.ansi_mode && !out.failed()) {
		out.end_picture();
		out.put(reset_sequence);
		// The whole picture is out before the wait, so that a run
		// interrupted there leaves all of it in a file.
		out.flush();
		if (!out.failed() && !platform::wait_for_user()) {
			report(out, "Can't read", "standard input");
			status = 1;
		}
	}

	return finish(out, status);
}
