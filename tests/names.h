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

	// The edges of every rule, each beside the byte just past it.
	// Printable ASCII runs from the space to the tilde.
	{"unit_separator",
	 "a\x1f"
	 "b",
	 "a?b"},
	{"space", "a b", "a b"},
	{"tilde", "a~b", "a~b"},
	{"delete_inside",
	 "a\x7f"
	 "b",
	 "a?b"},
	// Each range of first bytes, at its first and last byte. C0, C1 and
	// F5-FF begin no character at all.
	{"lead_c1", "\xc1\xbf", "??"},
	{"lead_c2", "\xc2\xa9", "\xc2\xa9"},
	{"lead_df", "\xdf\xbf", "\xdf\xbf"},
	{"lead_e0", "\xe0\xa0\x80", "\xe0\xa0\x80"},
	{"lead_e1", "\xe1\x80\x80", "\xe1\x80\x80"},
	{"lead_ec", "\xec\x9d\xb4", "\xec\x9d\xb4"},
	{"lead_ed", "\xed\x80\x80", "\xed\x80\x80"},
	{"lead_ee", "\xee\x80\x80", "\xee\x80\x80"},
	{"lead_ef", "\xef\xbc\xa1", "\xef\xbc\xa1"},
	{"lead_f0", "\xf0\xa0\x80\x8b", "\xf0\xa0\x80\x8b"},
	{"lead_f1", "\xf1\x80\x80\x80", "\xf1\x80\x80\x80"},
	{"lead_f3", "\xf3\xa0\x80\x81", "\xf3\xa0\x80\x81"},
	{"lead_f4", "\xf4\x80\x80\x80", "\xf4\x80\x80\x80"},
	{"lead_f5", "\xf5\x80\x80\x80", "????"},
	{"lead_ff", "\xff\xbf", "??"},
	// Second bytes: E0, F0 and ED and F4 narrow the usual 80-BF, so as
	// to leave out the overlong forms, the surrogates and what lies
	// beyond U+10FFFF.
	{"e0_second_9f", "\xe0\x9f\xbf", "???"},
	{"e0_second_a0", "\xe0\xa0\xbf", "\xe0\xa0\xbf"},
	{"e0_second_bf", "\xe0\xbf\xbf", "\xe0\xbf\xbf"},
	{"e0_second_c0", "\xe0\xc0\x80", "???"},
	{"ed_second_9f", "\xed\x9f\xbf", "\xed\x9f\xbf"},
	{"ed_second_a0", "\xed\xa0\xbf", "???"},
	{"f0_second_8f", "\xf0\x8f\xbf\xbf", "????"},
	{"f0_second_90", "\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
	{"f4_second_8f", "\xf4\x8f\x80\x80", "\xf4\x8f\x80\x80"},
	{"f4_second_90", "\xf4\x90\xbf\xbf", "????"},
	{"second_7f", "\xc3\x7f", "??"},
	{"second_80", "\xc3\x80", "\xc3\x80"},
	{"second_bf", "\xc3\xbf", "\xc3\xbf"},
	{"second_c0", "\xc3\xc0", "??"},
	// Third and fourth bytes are always 80-BF (an 80 in fourth place is
	// four_bytes above).
	{"third_7f", "\xe2\x82\x7f", "???"},
	{"third_80", "\xe2\x82\x80", "\xe2\x82\x80"},
	{"third_bf", "\xe2\x82\xbf", "\xe2\x82\xbf"},
	{"third_c0", "\xe2\x82\xc0", "???"},
	{"fourth_7f", "\xf0\x9f\x98\x7f", "????"},
	{"fourth_bf", "\xf0\x9f\x98\xbf", "\xf0\x9f\x98\xbf"},
	{"fourth_c0", "\xf0\x9f\x98\xc0", "????"},
};

#endif
