# The files a distribution wants beside the program, made from the ones the
# project keeps: share/doc/quilm/copyright, machine-readable, from LICENSE,
# and share/doc/quilm/changelog, in Debian's format, from NEWS.
#
# NEWS is a list of releases, newest first, each a heading
#   quilm VERSION (Www, DD Mmm YYYY)
# followed by its "  * " items. The newest must be the project's version.

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
	"${PROJECT_SOURCE_DIR}/NEWS" "${PROJECT_SOURCE_DIR}/LICENSE")
set(package_docs "${PROJECT_BINARY_DIR}/package-docs")

# copyright: the licence text after the DEP-5 header, its blank lines
# written as " ." and every line indented by one space.
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" licence_lines)
list(POP_FRONT licence_lines) # the title, "MIT License"
set(licence "")
set(copyright_holders "")
foreach(line IN LISTS licence_lines)
	if(line MATCHES "^Copyright \\(c\\) (.*)$")
		set(copyright_holders "${CMAKE_MATCH_1}")
	elseif(line STREQUAL "")
		string(APPEND licence " .\n")
	else()
		string(APPEND licence " ${line}\n")
	endif()
endforeach()
string(REGEX REPLACE "^ \\.\n( \\.\n)*" "" licence "${licence}")
file(WRITE "${package_docs}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${copyright_holders}
License: Expat
${licence}")

# changelog: one entry per release, signed by the maintainer on its date.
file(STRINGS "${PROJECT_SOURCE_DIR}/NEWS" news_lines)
set(changelog "")
set(newest_version "")
set(entry_date "")
foreach(line IN LISTS news_lines)
	if(line MATCHES "^${PROJECT_NAME} ([^ ]+) \\(([^)]+)\\)$")
		if(entry_date)
			string(APPEND changelog
				"\n -- ${QUILM_MAINTAINER}  ${entry_date} 00:00:00 +0000\n\n")
		endif()
		if(NOT newest_version)
			set(newest_version "${CMAKE_MATCH_1}")
		endif()
		set(entry_date "${CMAKE_MATCH_2}")
		string(APPEND changelog
			"${PROJECT_NAME} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
	elseif(NOT line STREQUAL "")
		string(APPEND changelog "${line}\n")
	endif()
endforeach()
if(NOT newest_version STREQUAL PROJECT_VERSION)
	message(FATAL_ERROR "NEWS begins with version '${newest_version}', "
		"but the project is ${PROJECT_VERSION}: add its entry to NEWS")
endif()
string(APPEND changelog
	"\n -- ${QUILM_MAINTAINER}  ${entry_date} 00:00:00 +0000\n")
file(WRITE "${package_docs}/changelog" "${changelog}")
