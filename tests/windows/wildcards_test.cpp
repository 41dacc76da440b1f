// The order of wildcards' matches, against the system's own listing: what
// dir /on shows for the same names in the same folder.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cells.h"
#include "run_quilm.h"

namespace {

// The names dir /on /b lists for pattern in directory, read from the
// UTF-16 that cmd /u writes.
std::vector<std::string> listed_by_dir(const std::string &directory,
				       const std::string &pattern)
{
	const std::wstring command = L"cmd /u /c \"cd /d \"" +
				     path_of(directory).wstring() +
				     L"\" && dir /on /b " +
				     path_of(pattern).wstring() + L" > list\"";
	if (_wsystem(command.c_str()) != 0)
		return {};
	const std::string bytes = read_file(directory + "/list");
	std::wstring text(bytes.size() / 2, L'\0');
	for (std::size_t i = 0; i < text.size(); ++i)
		text[i] = static_cast<wchar_t>(
			static_cast<unsigned char>(bytes[2 * i]) |
			static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
	std::vector<std::string> names;
	for (std::size_t start = 0; start < text.size();) {
		const std::size_t end = text.find(L"\r\n", start);
		names.push_back(utf8_of(text.substr(start, end - start)));
		start = end == std::wstring::npos ? text.size() : end + 2;
	}
	return names;
}

TEST(Wildcards, MatchesComeInTheOrderDirListsThem)
{
	const std::vector<std::string> names = {
		"menu.scr",   "dir.scr",
		"\u0436.scr", "dialog.scr",
		"\u00e9.scr", "Zed.scr",
		"alpha.scr",  "Ant.scr",
		"zoo.scr",    "\u00c9CLAT.scr",
		"eclair.scr", "\u00c9cho.scr",
		"10.scr",     "9.scr",
		"_u.scr",     "\u0416\u0443\u043a.scr",
		"e.scr",      "\u03b1.scr"};
	// Each file shows its place in the list above.
	std::vector<Fixture> fixtures;
	for (std::size_t i = 0; i < names.size(); ++i)
		fixtures.push_back(
			{names[i], row("file " + std::to_string(i))});
	const ScratchDirectory directory;
	for (const Fixture &fixture : fixtures)
		directory.write(fixture);
	const std::vector<std::string> listed =
		listed_by_dir(directory.path(), "*.scr");
	ASSERT_EQ(listed.size(), names.size()) << "dir listed no such folder";

	std::string expected;
	for (const std::string &name : listed) {
		const auto at = std::find(names.begin(), names.end(), name);
		ASSERT_NE(at, names.end()) << name;
		expected +=
			"file " + std::to_string(at - names.begin()) + "\r\n";
	}
	const Outcome outcome = run_quilm(fixtures, {"*.scr"});
	EXPECT_EQ(outcome.out, expected);
	EXPECT_EQ(outcome.status, 0);
}

// Case weighs least: a hyphen, which the system's comparison weighs less
// than any letter, still decides between names before their case does, so
// that Ab.scr comes before a-b.scr, as dir /on lists them. A comparison
// that took case into account from the first would put a-b.scr first.
TEST(Wildcards, CaseDecidesAfterEveryOtherDifference)
{
	const std::vector<std::pair<std::string, std::string>> pairs = {
		{"a-b.scr", "Ab.scr"}, {"co-op.scr", "Coop.scr"}};
	for (const auto &[hyphened, capital] : pairs) {
		const std::wstring left = path_of(hyphened).wstring();
		const std::wstring right = path_of(capital).wstring();
		const auto compare = [&](DWORD flags) {
			return CompareStringEx(
				LOCALE_NAME_USER_DEFAULT, flags, left.data(),
				static_cast<int>(left.size()), right.data(),
				static_cast<int>(right.size()), nullptr,
				nullptr, 0);
		};
		ASSERT_NE(compare(NORM_IGNORECASE), compare(0))
			<< hyphened << " and " << capital
			<< ": the system orders them alike with case and "
			   "without, so they cannot show which comes first";
	}
	std::vector<Fixture> fixtures;
	for (const auto &[hyphened, capital] : pairs) {
		fixtures.push_back({hyphened, row(hyphened)});
		fixtures.push_back({capital, row(capital)});
	}
	const ScratchDirectory directory;
	for (const Fixture &fixture : fixtures)
		directory.write(fixture);
	const std::vector<std::string> listed =
		listed_by_dir(directory.path(), "*.scr");
	ASSERT_EQ(listed.size(), fixtures.size())
		<< "dir listed no such folder";
	ASSERT_EQ(listed.front(), "Ab.scr")
		<< "dir puts case before the hyphen";

	std::string expected;
	for (const std::string &name : listed)
		expected += name + "\r\n";
	const Outcome outcome = run_quilm(fixtures, {"*.scr"});
	EXPECT_EQ(outcome.out, expected);
	EXPECT_EQ(outcome.status, 0);
}

// Two names that differ only in case come lower case first, whatever
// order they were made in; most file systems here keep only one of them.
TEST(Wildcards, NamesThatDifferOnlyInCase)
{
	const ScratchDirectory directory;
	directory.write({"A.scr", row("upper")});
	directory.write({"a.scr", row("lower")});
	if (directory.read("A.scr") == directory.read("a.scr"))
		GTEST_SKIP() << "this file system keeps no two names that "
				"differ only in case";
	const Outcome outcome = run_quilm(
		{{"A.scr", row("upper")}, {"a.scr", row("lower")}}, {"*.scr"});
	EXPECT_EQ(outcome.out, "lower\r\nupper\r\n");
}

// The order is the user's language's: in Swedish å, ä and ö come after z,
// where most languages put them beside a and o. The locale comes from
// outside the program, so ctest runs this as Wildcards.InSwedish, with
// LC_ALL=sv_SE.UTF-8 for wine.
TEST(WildcardsInSwedish, MatchesComeInTheOrderDirListsThem)
{
	wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
	GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
	if (std::wstring(locale) != L"sv-SE")
		GTEST_SKIP() << "the user's locale is " << utf8_of(locale)
			     << ", not sv-SE: ctest runs this as "
				"Wildcards.InSwedish";
	const std::vector<std::string> names = {
		"z.scr", "\u00f6.scr",  "a.scr",  "\u00e4.scr", "\u00e5.scr",
		"o.scr", "\u00e4a.scr", "zz.scr", "Ob.scr",     "\u00c5b.scr"};
	std::vector<Fixture> fixtures;
	for (std::size_t i = 0; i < names.size(); ++i)
		fixtures.push_back({names[i], row(std::to_string(i))});
	const ScratchDirectory directory;
	for (const Fixture &fixture : fixtures)
		directory.write(fixture);
	const std::vector<std::string> listed =
		listed_by_dir(directory.path(), "*.scr");
	ASSERT_EQ(listed.size(), names.size()) << "dir listed no such folder";
	const auto place = [&listed](const std::string &name) {
		return std::find(listed.begin(), listed.end(), name) -
		       listed.begin();
	};
	ASSERT_LT(place("zz.scr"), place("\u00e4.scr"))
		<< "dir lists in no Swedish order";

	std::string expected;
	for (const std::string &name : listed) {
		const auto at = std::find(names.begin(), names.end(), name);
		ASSERT_NE(at, names.end()) << name;
		expected += std::to_string(at - names.begin()) + "\r\n";
	}
	const Outcome outcome = run_quilm(fixtures, {"*.scr"});
	EXPECT_EQ(outcome.out, expected);
	EXPECT_EQ(outcome.status, 0);
}

} // namespace
