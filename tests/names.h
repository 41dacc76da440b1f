// File names as a terminal must show them in messages: nothing in a name
// may drive it, and printable text in any script stays as it is.
#ifndef QUILM_TESTS_NAMES_H
#define QUILM_TESTS_NAMES_H

#include <ostream>
#include <string>

struct ShownName {
	const char *label;
	std::string name;
	std::string shown;
};

inline std::ostream &operator<<(std::ostream &stream, const ShownName &n)
{
	return stream << n.label;
}

inline const ShownName shown_names[] = {
	{"plain", "menu.scr", "menu.scr"},
	{"window_title", "\x1b]2;owned\x07.scr", "?]2;owned?.scr"},
	{"erase_display", "\x1b[2J\x1b[H", "?[2J?[H"},
	{"line_break", "one\ntwo", "one?two"},
	{"carriage_return", "fake\rCan't", "fake?Can't"},
	{"tab_and_backspace", "a\tb\bc", "a?b?c"},
	{"delete", "a\x7f", "a?"},
	// C1 controls written in UTF-8: the CSI of an 8-bit terminal, and
	// the range's first and last; the no-break space after them is text.
	{"c1_csi",
	 "a\xc2\x9b"
	 "2J",
	 "a?2J"},
	{"c1_edges", "\xc2\x80\xc2\x9f\xc2\xa0", "??\xc2\xa0"},
	// Bytes that are no UTF-8: each one alone is a "?".
	{"stray_bytes", "\xff\x80x\xfe", "??x?"},
	{"cut_short_at_the_end", "x\xe2\x82", "x??"},
	{"cut_short_inside", "\xc3(", "?("},
	{"overlong_slash", "\xc0\xaf", "??"},
	{"surrogate", "\xed\xa0\x80", "???"},
	{"beyond_unicode", "\xf4\x90\x80\x80", "????"},
	// Printable text in any script stays.
	{"latin",
	 "\xc3\xa9"
	 "clair.scr",
	 "\xc3\xa9"
	 "clair.scr"},
	{"cyrillic", "\xd0\xb6.scr", "\xd0\xb6.scr"},
	{"cjk", "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
	{"four_bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
	{"last_code_point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
};

#endif
