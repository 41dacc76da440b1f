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
