// What Windows shows of quilm.exe: its version resource, from the project's
// version, and a manifest for Windows 10 and 11.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <array>
#include <cwchar>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_quilm.h"

namespace {

// A string of the version resource's US English block, as Properties shows
// it; empty when there is none.
std::string version_string(const std::vector<char> &info, const wchar_t *name)
{
	void *value = nullptr;
	UINT length = 0;
	const std::wstring path =
		std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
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
	EXPECT_EQ(version_string(info, L"LegalCopyright")
			  .rfind("Copyright (c) ", 0),
		  0U);

	// The numbers Explorer sorts and compares by.
	void *value = nullptr;
	UINT length = 0;
	ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
	const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
	const std::string numbers =
		std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
		std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
		std::to_string(HIWORD(fixed->dwFileVersionLS));
	EXPECT_EQ(numbers, QUILM_VERSION);
	EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// quilm.exe's manifest, as the system finds it.
void read_manifest(std::string *manifest)
{
	const HMODULE module = LoadLibraryExW(
		program().c_str(), nullptr,
		LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
	ASSERT_NE(module, nullptr);
	const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1),
					  MAKEINTRESOURCEW(24)); // RT_MANIFEST
	ASSERT_NE(found, nullptr) << "quilm.exe has no manifest";
	const auto *bytes = static_cast<const char *>(
		LockResource(LoadResource(module, found)));
	manifest->assign(bytes, SizeofResource(module, found));
	FreeLibrary(module);
}

TEST(WindowsResources, ManifestDeclaresWindows10And11)
{
	std::string manifest;
	ASSERT_NO_FATAL_FAILURE(read_manifest(&manifest));
	EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),
		  std::string::npos)
		<< manifest;
	EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

// The version resource as Explorer reads it: its fixed numbers, and its
// strings found through the translation it names.
class VersionResource : public testing::Test {
protected:
	void SetUp() override
	{
		DWORD ignored = 0;
		const DWORD size =
			GetFileVersionInfoSizeW(program().c_str(), &ignored);
		ASSERT_GT(size, 0U) << "quilm.exe has no version resource";
		info_.resize(size);
		ASSERT_TRUE(GetFileVersionInfoW(program().c_str(), 0, size,
						info_.data()));
	}

	// What the resource holds under path, and its length in the units
	// VerQueryValue counts.
	const void *value(const std::wstring &path, UINT *length) const
	{
		void *found = nullptr;
		if (!VerQueryValueW(info_.data(), path.c_str(), &found, length))
			return nullptr;
		return found;
	}

	std::vector<char> info_;
};

// Major, minor and patch from the project, and a build number of 0.
std::array<WORD, 4> project_version()
{
	std::array<WORD, 4> parts{};
	std::istringstream text(QUILM_VERSION);
	for (std::size_t i = 0; i < 3; ++i) {
		text >> parts[i];
		text.ignore(1); // the dot
	}
	return parts;
}

std::array<WORD, 4> parts_of(DWORD most, DWORD least)
{
	return {HIWORD(most), LOWORD(most), HIWORD(least), LOWORD(least)};
}

TEST_F(VersionResource, FixedPartTellsARelease)
{
	UINT length = 0;
	const auto *fixed =
		static_cast<const VS_FIXEDFILEINFO *>(value(L"\\", &length));
	ASSERT_NE(fixed, nullptr);
	ASSERT_EQ(length, sizeof *fixed);
	EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDU);
	EXPECT_EQ(parts_of(fixed->dwFileVersionMS, fixed->dwFileVersionLS),
		  project_version());
	EXPECT_EQ(
		parts_of(fixed->dwProductVersionMS, fixed->dwProductVersionLS),
		project_version());
	EXPECT_EQ(fixed->dwFileFlagsMask,
		  static_cast<DWORD>(VS_FFI_FILEFLAGSMASK));
	// Neither a debug build nor a pre-release, patched, private or
	// special one.
	EXPECT_EQ(fixed->dwFileFlags, 0U);
	EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
	EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
	EXPECT_EQ(fixed->dwFileSubtype, static_cast<DWORD>(VFT2_UNKNOWN));
}

struct Translation {
	WORD language;
	WORD code_page;
};

TEST_F(VersionResource, StringsAreWhereTheTranslationSays)
{
	UINT length = 0;
	const auto *translations = static_cast<const Translation *>(
		value(L"\\VarFileInfo\\Translation", &length));
	ASSERT_NE(translations, nullptr) << "no Translation entry";
	ASSERT_EQ(length, sizeof(Translation)) << "not one translation";
	// US English, in UTF-16, as the resource compiler writes the strings.
	EXPECT_EQ(translations->language, 0x0409);
	EXPECT_EQ(translations->code_page, 1200);

	wchar_t block[32];
	swprintf(block, 32, L"\\StringFileInfo\\%04x%04x\\",
		 translations->language, translations->code_page);
	const std::pair<const wchar_t *, std::string> strings[] = {
		{L"CompanyName", QUILM_VENDOR},
		{L"FileDescription", "quilm: " QUILM_DESCRIPTION},
		{L"FileVersion", QUILM_VERSION},
		{L"InternalName", "quilm"},
		{L"LegalCopyright",
		 "Copyright (c) " QUILM_COPYRIGHT_HOLDERS ", MIT licence"},
		{L"OriginalFilename", "quilm.exe"},
		{L"ProductName", "quilm"},
		{L"ProductVersion", QUILM_VERSION},
	};
	for (const auto &[name, expected] : strings) {
		const auto *text = static_cast<const wchar_t *>(
			value(std::wstring(block) + name, &length));
		const std::string found =
			text == nullptr || length == 0
				? std::string()
				: utf8_of(std::wstring(text, length - 1));
		EXPECT_EQ(found, expected) << utf8_of(name);
	}
	// What the build fills in from CMakeLists.txt and LICENSE is there.
	EXPECT_STRNE(QUILM_VENDOR, "");
	EXPECT_STRNE(QUILM_COPYRIGHT_HOLDERS, "");
}

// The manifest's request for privileges: those of whoever starts quilm,
// and no access to other programs' windows.
TEST(WindowsResources, ManifestAsksForNoPrivileges)
{
	std::string manifest;
	ASSERT_NO_FATAL_FAILURE(read_manifest(&manifest));

	const std::size_t start = manifest.find("<requestedExecutionLevel ");
	ASSERT_NE(start, std::string::npos) << manifest;
	const std::string element =
		manifest.substr(start, manifest.find('>', start) - start);
	const auto attribute = [&element](const std::string &name) {
		const std::size_t at = element.find(" " + name + "=\"");
		if (at == std::string::npos)
			return std::string("(none)");
		const std::size_t begin = at + name.size() + 3;
		return element.substr(begin, element.find('"', begin) - begin);
	};
	EXPECT_EQ(attribute("level"), "asInvoker") << element;
	EXPECT_EQ(attribute("uiAccess"), "false") << element;
}

} // namespace
