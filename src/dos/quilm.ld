/* QUILM.COM: the bytes of one segment from offset 100h, after the program
 * segment prefix, with no header (dos/build.cmake takes them out of the
 * ELF file linked here). The start-up code comes first, since DOS starts a
 * .COM program at its first byte. */
ENTRY(_start)

/* What the file may take, and the room the stack keeps below SP: the
 * deepest call, a renderer's row with the message code beneath it, takes
 * well under 1 KiB. */
file_size_limit = 8192;
stack_size = 2048;

/* The command line DOS leaves in the PSP: its length, then the text and a
 * CR. */
command_tail = 0x80;

SECTIONS
{
	. = 0x100;
	.text : {
		*(.startup)
		*(.text .text.*)
	}
	.rodata : {
		*(.rodata .rodata.*)
	}
	.init_array : {
		__init_array_start = .;
		KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
		KEEP(*(.init_array))
		__init_array_end = .;
	}
	.data : {
		*(.data .data.*)
	}
	__file_end = .;
	/* The data that starts at zero takes no room in the file; the
	 * start-up code clears it, in double words. */
	.bss (NOLOAD) : ALIGN(4) {
		__bss_start = .;
		*(.bss .bss.*)
		*(COMMON)
		. = ALIGN(4);
		__bss_end = .;
	}
	/* The data written before it is read (QUILM_WRITTEN_BEFORE_READ), which
	 * no one clears: the image block and the output's buffer, most of the
	 * data. The heap follows it. */
	.noinit __bss_end (NOLOAD) : {
		*(.noinit .noinit.*)
		. = ALIGN(4);
		__noinit_end = .;
	}
	heap_start = __noinit_end;
	stack_floor = __noinit_end + stack_size;
	/DISCARD/ : {
		*(.comment)
		*(.note .note.*)
		*(.eh_frame .eh_frame_hdr)
	}
}

ASSERT(__file_end - 0x100 <= file_size_limit,
	"QUILM.COM is over its 8 KiB")
ASSERT(stack_floor <= 0xFFFE,
	"the data and the stack do not fit one segment of 64 KiB")
