/*
 * Each conversion calls the system twice, to measure the result and then to fill a string of that
 * length.
 */
#include "utf8.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::wstring wide(const std::string &text)
{
	const int size = static_cast<int>(text.size());
	// With an explicit size no NUL is added, so nothing is trimmed afterwards.
	const int length =
		MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
	std::wstring converted(static_cast<std::size_t>(length), L'\0');
	MultiByteToWideChar(CP_UTF8, 0, text.data(), size, converted.data(),
			    length);
	return converted;
}

std::string utf8(const wchar_t *text)
{
	const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0,
					       nullptr, nullptr);
	// The -1 makes the length count the NUL: 1 is empty text, 0 a failure.
	if (length <= 1)
		return {};
	std::string converted(static_cast<std::size_t>(length), '\0');
	WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), length,
			    nullptr, nullptr);
	converted.pop_back(); // the terminating NUL
	return converted;
}
