// Messages on standard error. Every failure the program reports is told
// here, once, in one form: what failed and what it failed on.
#ifndef QUILM_MESSAGE_H
#define QUILM_MESSAGE_H

#include "output.h"

// Writes "what subject", or what alone when subject is null, as one line
// to standard error, after everything written so far to out, standard
// output, whatever that is. Every LF a name brings is a line end too, as
// the system writes one. On a terminal or a console the subject is shown
// with put_shown_name, or put_shown_code_page_name where names are in a
// code page, so that no name can drive it.
void report(Output &out, const char *what, const char *subject = nullptr);

// Copies the NUL-terminated name, in a code page of one byte a character,
// to shown as a terminal may show it: each control character (00-1F and
// 7F) becomes "?", and every other byte, 80-FF included, stays as it is.
// Returns the end of what it wrote, no NUL.
char *put_shown_code_page_name(const char *name, char *shown);

// Copies the NUL-terminated name, in UTF-8, to shown as a terminal may
// show it: each control character (00-1F, 7F and the C1 controls
// U+0080-U+009F) and each byte that is not part of a well-formed UTF-8
// character becomes "?"; all else stays as it is. Returns the end of what it
// wrote, never more bytes than the name has, and no NUL.
char *put_shown_name(const char *name, char *shown);

#endif
