// Wildcards in file names, which Windows shells leave to the program: what
// * and ? match, and in what order, as dir and Explorer have it.
#ifndef QUILM_WILDCARDS_WINDOWS_H
#define QUILM_WILDCARDS_WINDOWS_H

#include <string>
#include <vector>

// Whether name matches pattern, where * stands for any run of characters
// and ? for any one. Letters match in either case, in every script, as
// Windows names do.
bool matches(const std::wstring &pattern, const std::wstring &name);

// Whether left comes before right in a listing: the system's comparison of
// names, letters of either case together and accented ones among their
// base letters; names that differ only in case, lower case first.
bool in_name_order(const std::wstring &left, const std::wstring &right);

// The names that the wildcards in the last part of name match, in name
// order, with the folder part as it was typed; name alone when that part
// holds none or they match nothing. As in a POSIX shell, only a pattern
// that starts with a dot matches a name that does.
std::vector<std::string> expand_wildcards(const std::string &name);

#endif
