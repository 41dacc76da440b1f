// How a name is shown where a terminal reads it.
#include <gtest/gtest.h>

#include "message.h"
#include "names.h"

namespace {

class ShownNameTest : public testing::TestWithParam<ShownName> {};

TEST_P(ShownNameTest, ControlsAndBrokenUtf8BecomeQuestionMarks)
{
	const ShownName &n = GetParam();
	std::string shown(n.name.size() + 1, '#');
	char *const end = put_shown_name(n.name.c_str(), shown.data());
	shown.resize(static_cast<std::size_t>(end - shown.data()));
	EXPECT_EQ(shown, n.shown);
}

INSTANTIATE_TEST_SUITE_P(Names, ShownNameTest, testing::ValuesIn(shown_names),
			 [](const testing::TestParamInfo<ShownName> &test) {
				 return std::string(test.param.label);
			 });

} // namespace

namespace {

// Names in a DOS code page: its bytes 80-FF are letters and line-drawing
// characters, shown as they are; only the controls would drive the console.
struct CodePageName {
	const char *label;
	std::string name;
	std::string shown;
};

const CodePageName code_page_names[] = {
	{"plain", "MENU.SCR", "MENU.SCR"},
	// The erase of an ANSI driver: its ESC must not reach the console.
	{"erase_display", "\x1b[2J", "?[2J"},
	{"first_and_last_control", "\x01x\x1f", "?x?"},
	{"line_end", "A\r\nB", "A??B"},
	{"delete", "A\x7f", "A?"},
	// Letters of code page 437 and 850 (é, Ç), a frame (─) and the top
	// byte: all stay, where the UTF-8 rule would make each a "?".
	{"letters_above_7f", "\x82T\x80\xc4\xff", "\x82T\x80\xc4\xff"},
	{"space_and_tilde", " ~", " ~"},
};

void PrintTo(const CodePageName &n, std::ostream *out)
{
	*out << n.label;
}

class CodePageNameTest : public testing::TestWithParam<CodePageName> {};

TEST_P(CodePageNameTest, ControlsBecomeQuestionMarksAndHighBytesStay)
{
	const CodePageName &n = GetParam();
	std::string shown(n.name.size() + 1, '#');
	char *const end =
		put_shown_code_page_name(n.name.c_str(), shown.data());
	shown.resize(static_cast<std::size_t>(end - shown.data()));
	EXPECT_EQ(shown, n.shown);
}

INSTANTIATE_TEST_SUITE_P(Names, CodePageNameTest,
			 testing::ValuesIn(code_page_names),
			 [](const testing::TestParamInfo<CodePageName> &test) {
				 return std::string(test.param.label);
			 });

} // namespace
