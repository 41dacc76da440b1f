# QUILM.COM for DOS (the dos preset, toolchain.cmake beside this file): the
# core and main.cpp, with the start-up code and the C library functions of
# this folder, linked by quilm.ld into the bytes of a .COM program, and
# the zip DOS users unpack.
enable_language(ASM) # the start-up code
set(dos_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(quilm_core PRIVATE ${dos_dir}/platform.cpp)
target_include_directories(quilm_core PUBLIC ${dos_dir})
target_sources(quilm PRIVATE ${dos_dir}/start.S ${dos_dir}/libc.cpp
	${dos_dir}/text.cpp)
# The renderer's loop is where the time goes: it is built for speed, the
# rest for size. Small functions stay calls there, which keeps the file
# within its 8 KiB and costs the loop nothing (bench/dos/run). The memcpy
# of a few bytes, as of a word of the row's end, becomes a move there, as
# it does on every other system, not a call of the C library's.
set_source_files_properties(src/screen.cpp PROPERTIES
	COMPILE_OPTIONS "-O2;-fno-inline-small-functions;-fbuiltin")
# The C library's own loops must not be turned into calls of itself.
set_source_files_properties(${dos_dir}/libc.cpp PROPERTIES
	COMPILE_OPTIONS -fno-tree-loop-distribute-patterns)
# The map says where the data and the stack end, which the DOS tests
# size the memory they start QUILM.COM in by. The link makes an ELF file,
# from which QUILM.COM is its bytes alone: only for an ELF file does the
# linker drop the functions nothing calls. It has no build ID, and its one
# segment is code and data alike, as a .COM program is.
target_link_options(quilm PRIVATE -T ${dos_dir}/quilm.ld
	-Wl,-Map=${PROJECT_BINARY_DIR}/QUILM.map -Wl,--build-id=none
	-Wl,--no-warn-rwx-segments)
set_target_properties(quilm PROPERTIES OUTPUT_NAME QUILM SUFFIX .elf
	LINK_DEPENDS ${dos_dir}/quilm.ld)
set(dos_program ${PROJECT_BINARY_DIR}/QUILM.COM)
add_custom_command(TARGET quilm POST_BUILD
	COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:quilm> ${dos_program}
	BYPRODUCTS ${dos_program}
	VERBATIM)
# The segment of 64 KiB holds the program segment prefix (256 bytes), the
# program (8 KiB at most), the image block and the output's buffer (the
# terminal block and 1 KiB), the stack's 2 KiB, and a heap for the names
# that wildcards give, which takes the rest (doc/HACKING.md gives how much,
# from the map): an image block of 8 KiB reads an image in a few calls,
# and a terminal block of 4 KiB is more than a console shows at once.
target_compile_definitions(quilm_core PUBLIC QUILM_IMAGE_BLOCK=8192
	QUILM_TERMINAL_BLOCK=4096)
# Names are bytes in the DOS code page.
target_compile_definitions(quilm_core PUBLIC QUILM_NAMES_ARE_UTF8=false)
# Data written before it is read goes where the start-up code does not
# clear it (quilm.ld).
target_compile_definitions(quilm_core PUBLIC
	"QUILM_WRITTEN_BEFORE_READ=__attribute__((section(\".noinit\")))")

# The zip for DOS users (cpack -G ZIP): QUILM.COM, a README for them and
# the licence, every text file in CR LF, as DOS editors read them, and the
# sample screens, all under names DOS can hold. QUILM.COM has no symbols
# to strip. It is unzipped where its user chooses, as DOS programs come:
# no folder above the files.
configure_file(doc/README-dos.txt.in README.TXT @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)
install(PROGRAMS ${dos_program} DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.TXT ${PROJECT_BINARY_DIR}/LICENSE.TXT
	DESTINATION .)
foreach(screen IN LISTS sample_screens)
	get_filename_component(name ${screen} NAME)
	string(TOUPPER ${name} dos_name)
	install(FILES ${screen} DESTINATION . RENAME ${dos_name})
endforeach()
set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME dos)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
