// The console the Windows tests run on, shared with the quilm they start:
// its mode, and the text it shows.
#ifndef QUILM_TESTS_CONSOLE_WINDOWS_H
#define QUILM_TESTS_CONSOLE_WINDOWS_H

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "run_quilm.h"

class Console {
public:
	Console()
	    : output_(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
				  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
				  OPEN_EXISTING, 0, nullptr))
	{
	}
	~Console() { CloseHandle(output_); }
	Console(const Console &) = delete;
	Console &operator=(const Console &) = delete;

	DWORD mode() const
	{
		DWORD mode = 0;
		GetConsoleMode(output_, &mode);
		return mode;
	}
	bool set_mode(DWORD mode) const
	{
		return SetConsoleMode(output_, mode) != 0;
	}

	// The mode once it holds bits, or what it is after a few seconds.
	DWORD mode_with(DWORD bits) const
	{
		using namespace std::chrono_literals;
		for (auto waited = 0ms; waited < 5000ms; waited += 10ms) {
			if ((mode() & bits) == bits)
				break;
			std::this_thread::sleep_for(10ms);
		}
		return mode();
	}

	// Blanks the screen and puts the cursor at the top left.
	void clear() const
	{
		CONSOLE_SCREEN_BUFFER_INFO info{};
		GetConsoleScreenBufferInfo(output_, &info);
		DWORD written = 0;
		FillConsoleOutputCharacterW(
			output_, L' ',
			static_cast<DWORD>(info.dwSize.X * info.dwSize.Y),
			COORD{0, 0}, &written);
		SetConsoleCursorPosition(output_, COORD{0, 0});
	}

	// The text of the rows above the cursor since clear(), in UTF-8,
	// trailing blanks left out.
	std::vector<std::string> rows() const
	{
		CONSOLE_SCREEN_BUFFER_INFO info{};
		GetConsoleScreenBufferInfo(output_, &info);
		std::vector<std::string> rows;
		for (SHORT row = 0; row < info.dwCursorPosition.Y; ++row) {
			std::wstring text(
				static_cast<std::size_t>(info.dwSize.X), L' ');
			DWORD read = 0;
			ReadConsoleOutputCharacterW(
				output_, text.data(),
				static_cast<DWORD>(text.size()), COORD{0, row},
				&read);
			text.erase(text.find_last_not_of(L' ') + 1);
			rows.push_back(utf8_of(text));
		}
		return rows;
	}

private:
	HANDLE output_;
};

#endif
