# The start of QUILM.COM, and what it does on Ctrl-C.
#
# DOS loads a .COM program at offset 100h of one segment, behind the 256
# bytes of its program segment prefix (PSP), with CS, DS, ES and SS all set
# to that segment and SP at the top of what the segment has. The compiler's
# code is 16-bit code that calls with 32-bit return addresses (calll and
# retl), passes arguments on the stack in 32-bit words and expects the
# direction flag clear.

	.code16
	.section .startup, "ax"
	.globl _start
_start:
	# First the memory DOS gave: DOS may start a .COM program with SP at
	# FFFEh in a block far smaller than 64 KiB, so nothing may be pushed
	# before SP is put at the top of the block. The PSP's word at 02h is
	# the segment past the block. Up to the 386 check this is 8086 code.
	cli				# no interrupt on the stack DOS set
	cld				# string instructions count upwards
	movw	0x02, %ax		# the segment past the block
	movw	%cs, %bx
	subw	%bx, %ax		# the block in paragraphs
	movw	$0xfffe, %sp		# the top of a block of 64 KiB or more
	cmpw	$0x1000, %ax
	jae	1f
	movb	$4, %cl
	shlw	%cl, %ax		# the block in bytes, below 64 KiB
	movw	%ax, %sp
1:	sti
	cmpw	$stack_floor, %sp	# room for the data and the stack?
	jb	no_memory
	# The code needs a 386, which tells itself from its elders by flag
	# bits 12-15: an 8086 cannot clear them, a 286 in real mode cannot
	# set them, and a 386, in real or in virtual 8086 mode, sets some.
	# Up to the jumps this is 8086 code.
	pushfw				# the flags as DOS left them
	pushfw
	popw	%ax
	andw	$0x0fff, %ax		# clear bits 12-15
	pushw	%ax
	popfw
	pushfw
	popw	%ax
	andw	$0xf000, %ax
	cmpw	$0xf000, %ax		# all still set: an 8086
	je	no_386
	orw	$0xf000, %ax		# set bits 12-15
	pushw	%ax
	popfw
	pushfw
	popw	%ax
	popfw				# the flags back
	testw	$0xf000, %ax		# none set: a 286
	jz	no_386
	movzwl	%sp, %esp		# the code addresses the stack through ESP
	movw	$__bss_start, %di	# zero the data that starts at zero,
	movw	$__bss_end, %cx		# in double words: quilm.ld aligns
	subw	%di, %cx		# its start and its end
	shrw	$2, %cx
	xorl	%eax, %eax
	rep stosl
	movw	%sp, stack_top		# the heap grows up to the stack's room
	movw	$__init_array_start, %si # run the static constructors
1:	cmpw	$__init_array_end, %si
	jae	2f
	calll	*(%si)			# SI is kept by the callee
	addw	$4, %si
	jmp	1b
2:	calll	read_command_line	# argc and argv from the PSP's command line
	pushl	program_argv
	pushl	program_argc
	calll	main
	movb	$0x4c, %ah		# end with main's result as the exit status
	int	$0x21

no_386:
	movw	$no_386_message, %dx
	movw	$no_386_message_end - no_386_message, %cx
	jmp	fail
no_memory:
	movw	$no_memory_message, %dx
	movw	$no_memory_message_end - no_memory_message, %cx
fail:
	movw	$0x4000, %ax		# write the message to standard error
	movw	$2, %bx
	int	$0x21
	movw	$0x4c01, %ax		# and end with exit status 1
	int	$0x21
no_386_message:
	.ascii	"QUILM needs a 386 or later\r\n"
no_386_message_end:
no_memory_message:
	.ascii	"Not enough memory\r\n"
no_memory_message_end:

# Called from C++ once the console shows the picture's attributes: from
# then on, Ctrl-C or Ctrl-Break (int 23h, which DOS raises while it reads or
# writes the console) first puts the console back to normal text.
	.text
	.globl	catch_ctrl_c
catch_ctrl_c:
	movw	$0x2523, %ax		# 25h: set the vector of int 23h
	movw	$ctrl_c, %dx		# to DS:DX
	int	$0x21
	retl

ctrl_c:
	pushw	%ax			# DOS expects the registers kept
	pushw	%bx
	pushw	%cx
	pushw	%dx
	pushw	%ds
	pushw	%cs			# the reset is in this segment
	popw	%ds
	movw	$0x4000, %ax		# write ESC[0m to standard output
	movw	$1, %bx
	movw	$4, %cx
	movw	$reset, %dx
	int	$0x21
	popw	%ds
	popw	%dx
	popw	%cx
	popw	%bx
	popw	%ax
	# The PSP keeps at 0Eh the int 23h vector in force when the program
	# started; that handler ends the program, as DOS ends any on Ctrl-C.
	ljmp	*%cs:0x0e
reset:
	.ascii	"\33[0m"

	# No stack of this program is ever run as code.
	.section .note.GNU-stack, "", @progbits
