// What Windows shows of quilm.exe: its version resource, from the project's
// version, and a manifest for Windows 10 and 11.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_quilm.h"

namespace {

// A string of the version resource's US English block, as Properties shows
// it; empty when there is none.
std::string version_string(const std::vector<char> &info, const wchar_t *name)
{
	void *value = nullptr;
	UINT length = 0;
	// 0409 is the language, US English, and 04B0 is code page 1200, Unicode; strings filed under
	// any other pair are not found.
	const std::wstring path =
		std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
	// The length counts characters with the ending null, so the string built below drops one. A
	// length of 0 has to leave here, since length - 1 would wrap around. The value points into
	// info and is not freed.
	if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) ||
	    length == 0)
		return {};
	return utf8_of(
		std::wstring(static_cast<const wchar_t *>(value), length - 1));
}

TEST(WindowsResources, VersionIsTheProjects)
{
	DWORD ignored = 0;
	const DWORD size = GetFileVersionInfoSizeW(program().c_str(), &ignored);
	// A size of 0 means the call failed, so stop before reading into an empty buffer.
	ASSERT_GT(size, 0U) << "quilm.exe has no version resource";
	std::vector<char> info(size);
	ASSERT_TRUE(
		GetFileVersionInfoW(program().c_str(), 0, size, info.data()));

	EXPECT_EQ(version_string(info, L"FileVersion"), QUILM_VERSION);
	EXPECT_EQ(version_string(info, L"ProductVersion"), QUILM_VERSION);
	EXPECT_EQ(version_string(info, L"ProductName"), "quilm");
	EXPECT_EQ(version_string(info, L"OriginalFilename"), "quilm.exe");
	EXPECT_EQ(version_string(info, L"FileDescription"),
		  "quilm: print saved PC text-mode screen images as text");
	// Searching back from position 0 can match only at the start, so what follows the prefix is
	// free to change.
	EXPECT_EQ(version_string(info, L"LegalCopyright")
			  .rfind("Copyright (c) ", 0),
		  0U);

	// The numbers Explorer sorts and compares by.
	void *value = nullptr;
	UINT length = 0;
	ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
	const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
	// Each DWORD packs two 16-bit numbers: 1.2.3 is 0x00010002 in MS, with 3 in the high word of
	// LS. The fourth number is not compared.
	const std::string numbers =
		std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
		std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
		std::to_string(HIWORD(fixed->dwFileVersionLS));
	EXPECT_EQ(numbers, QUILM_VERSION);
	EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(WindowsResources, ManifestDeclaresWindows10And11)
{
	// Mapped as data, quilm.exe runs no code here, yet its resources can be looked up.
	const HMODULE module = LoadLibraryExW(
		program().c_str(), nullptr,
		LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
	ASSERT_NE(module, nullptr);
	const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1),
					  MAKEINTRESOURCEW(24)); // RT_MANIFEST
	ASSERT_NE(found, nullptr) << "quilm.exe has no manifest";
	const auto *bytes = static_cast<const char *>(
		LockResource(LoadResource(module, found)));
	// Copied by size before FreeLibrary, which unmaps the memory bytes points into.
	const std::string manifest(bytes, SizeofResource(module, found));
	FreeLibrary(module);
	// Windows 10 and 11 share this one supportedOS id.
	EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),
		  std::string::npos)
		<< manifest;
	EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

} // namespace
