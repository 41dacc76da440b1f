// Wildcards in file names, which Windows shells leave to the program: what
// * and ? match, and in what order, as dir and Explorer have it.
#ifndef QUILM_WILDCARDS_WINDOWS_H
#define QUILM_WILDCARDS_WINDOWS_H

#include <string>
#include <vector>

// The names of the files that the wildcards in the last part of name
// match, * standing for any run of characters and ? for any one, letters
// in either case in every script; folders never match, as dir /a-d
// lists them. They come in the order dir /on lists them, with the folder
// part as it was typed; name alone when that part holds none or they match
// nothing. As in a POSIX shell, only a pattern that starts with a dot
// matches a name that does, and none matches . or .. as the C library's
// own expansion leaves them out.
std::vector<std::string> wildcard_matches(const std::string &name);

#endif
