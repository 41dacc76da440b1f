#include "wildcards.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <iterator>

#include "utf8.h"

namespace {

// The text in upper case, as the file system compares names: the same
// mapping whatever the user's language.
std::wstring upper_case(const std::wstring &text)
{
	if (text.empty())
		return text;
	const int size = static_cast<int>(text.size());
	const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE,
					 text.data(), size, nullptr, 0, nullptr,
					 nullptr, 0);
	if (length <= 0)
		return text;
	std::wstring mapped(static_cast<std::size_t>(length), L'\0');
	LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), size,
		      mapped.data(), length, nullptr, nullptr, 0);
	return mapped;
}

// How many UTF-16 units the character at text takes: a surrogate pair is
// one character.
std::size_t units_in_character(const wchar_t *text)
{
	return IS_HIGH_SURROGATE(text[0]) && IS_LOW_SURROGATE(text[1]) ? 2 : 1;
}

int compare(const std::wstring &left, const std::wstring &right, DWORD flags)
{
	return CompareStringEx(LOCALE_NAME_USER_DEFAULT, flags, left.data(),
			       static_cast<int>(left.size()), right.data(),
			       static_cast<int>(right.size()), nullptr, nullptr,
			       0);
}

// Whether name matches pattern, both in upper case, where * stands for any
// run of characters and ? for any one.
bool matches(const wchar_t *pattern, const wchar_t *name)
{
	const wchar_t *star = nullptr;
	const wchar_t *star_matched = nullptr;
	while (*name != L'\0') {
		if (*pattern == L'*') {
			star = pattern++;
			star_matched = name;
		} else if (*pattern == L'?') {
			++pattern;
			name += units_in_character(name);
		} else if (*pattern == *name) {
			++pattern;
			++name;
		} else if (star != nullptr) {
			// Let the last * take one character more.
			pattern = star + 1;
			star_matched += units_in_character(star_matched);
			name = star_matched;
		} else {
			return false;
		}
	}
	while (*pattern == L'*')
		++pattern;
	return *pattern == L'\0';
}

// Whether left comes before right in a listing: the system's comparison of
// names, letters of either case together and accented ones among their
// base letters; names that differ only in case, lower case first.
bool in_name_order(const std::wstring &left, const std::wstring &right)
{
	for (const DWORD flags : {DWORD{NORM_IGNORECASE}, DWORD{0}}) {
		const int order = compare(left, right, flags);
		if (order != CSTR_EQUAL && order != 0)
			return order == CSTR_LESS_THAN;
	}
	// The same to the system, as names that differ only in width can
	// be: their code units decide, so that the order is the same always.
	return left < right;
}

// Whether the entry is the folder itself or its parent, which every folder
// but a drive's root lists and no wildcard means.
bool is_dot_or_dot_dot(const WIN32_FIND_DATAW &entry)
{
	const std::wstring name = entry.cFileName;
	return name == L"." || name == L"..";
}

} // namespace

std::vector<std::string> wildcard_matches(const std::string &name)
{
	const std::size_t folder_end = name.find_last_of("\\/:") + 1;
	const std::string folder = name.substr(0, folder_end);
	const std::wstring pattern = wide(name.substr(folder_end));
	if (pattern.find_first_of(L"*?") == std::wstring::npos)
		return {name};
	// Letters match in either case, in every script, as Windows names do.
	const std::wstring upper_pattern = upper_case(pattern);

	std::vector<std::wstring> found;
	WIN32_FIND_DATAW entry;
	const HANDLE search =
		FindFirstFileW(wide(folder + "*").c_str(), &entry);
	if (search != INVALID_HANDLE_VALUE) {
		do {
			if (entry.cFileName[0] == L'.' &&
			    (pattern[0] != L'.' || is_dot_or_dot_dot(entry)))
				continue;
			// A folder is no screen image: a pattern means the
			// files it matches, as dir /a-d lists them and as on
			// DOS, rather than a "Can't open" for each folder.
			if ((entry.dwFileAttributes &
			     FILE_ATTRIBUTE_DIRECTORY) != 0)
				continue;
			if (matches(upper_pattern.c_str(),
				    upper_case(entry.cFileName).c_str()))
				found.emplace_back(entry.cFileName);
		} while (FindNextFileW(search, &entry));
		FindClose(search);
	}
	if (found.empty())
		return {name};
	std::sort(found.begin(), found.end(), in_name_order);
	std::vector<std::string> names;
	names.reserve(found.size());
	std::transform(found.begin(), found.end(), std::back_inserter(names),
		       [&folder](const std::wstring &match) {
			       return folder + utf8(match.c_str());
		       });
	return names;
}
