// Names between the UTF-16 of Windows and the UTF-8 quilm works in.
#ifndef QUILM_UTF8_WINDOWS_H
#define QUILM_UTF8_WINDOWS_H

#include <string>

std::wstring wide(const std::string &text);
std::string utf8(const wchar_t *text);

#endif
