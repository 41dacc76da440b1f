// The tests' main: GoogleTest's own, but a run that runs no test fails.
// GoogleTest passes a filter that matches nothing, as after a suite is
// renamed, and so would every entry of ctest that runs a part of a suite;
// under script(1) wine's console draws the text with escape sequences
// between its characters, so that no pattern on the output can see that
// nothing ran either. Tests that skip were run all the same: they said why.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	const int status = RUN_ALL_TESTS();
	if (status == 0 && !GTEST_FLAG_GET(list_tests) &&
	    testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
		std::fprintf(stderr, "No test ran: does the filter name a "
				     "test that exists?\n");
		return 1;
	}
	return status;
}
