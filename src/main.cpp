// quilm: print saved text-mode screen images as text.
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "attribute.h"
#include "screen.h"

namespace {

// Clears an ANSI console and turns line wrap off. The leading "m" and the
// two blanks taken back are harmless on the screen, which the erase wipes.
constexpr char start_sequence[] = "m\x1b[=7l  \b\b\x1b[2J";

// A terminal sees every byte the moment it is written, so the picture is
// whole before the pause and messages on standard error land between the
// files' text in order. Anything else gets blocks of 512 bytes, written when
// full and at the end.
void set_output_buffering()
{
	if (isatty(STDOUT_FILENO)) {
		std::setvbuf(stdout, nullptr, _IONBF, 0);
	} else {
		static char block[512];
		std::setvbuf(stdout, block, _IOFBF, sizeof block);
	}
}

// Keeps the picture on the screen until the user types something that is
// not white space, or standard input ends. The rest of the line stays
// unread.
void wait_for_user()
{
	char reply[4];
	// What was typed, or that nothing was, makes no difference.
	static_cast<void>(std::scanf("%1s", reply));
}

} // namespace

int main(int argc, char *argv[])
{
	--argc;
	++argv;
	if (argc > 0 && std::strcmp(argv[0], "-a") == 0) {
		++ansi_mode;
		--argc;
		++argv;
	}
	if (argc == 0) {
		std::fputs("Usage:\tquilm [-a] file ...\n"
			   "\t\t-a Use ansi codes\n",
			   stderr);
		return 1;
	}

	set_output_buffering();
	if (ansi_mode)
		std::fputs(start_sequence, stdout);
	int status = 0;
	for (int i = 0; i < argc; ++i) {
		if (!show_screen_file(argv[i]))
			status = 1;
	}
	if (ansi_mode) {
		std::fputs(reset_sequence, stdout);
		wait_for_user();
	}

	if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
		report("Can't write", "output");
		status = 1;
	}
	return status;
}
