// The files of a run, one after another, onto one output.
#ifndef QUILM_RUN_H
#define QUILM_RUN_H

#include "output.h"
#include "screen.h"

// What a run carries from one file to the next: whether it writes the
// attributes, and the attribute in force on the console, which carries
// over from one file to the next on purpose, as it does on the console.
struct Run {
	bool ansi_mode = false; // -a: escape sequences for the attributes
	int attribute = normal_attribute;
};

// Renders the screen image file at path onto out, as the run is so far.
// Returns false, after saying so on standard error, when the file cannot
// be opened or read to its end. Reading stops early once writing out has
// failed.
bool show_screen_file(const char *path, Run &run, Output &out);

#endif
