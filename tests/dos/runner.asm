; RUNNER.COM: starts one DOS program the way the tests want it started, in
; DOSBox, whose shell can redirect neither standard error nor bytes it
; would take for its own (<, >, |), and cannot type at the keyboard.
;
;   RUNNER control-file
;
; The control file holds NUL-terminated fields, in this order:
;   program     the program to start, e.g. D:\QUILM.COM
;   tail        its command tail, as DOS hands it on (at most 126 bytes)
;   stdin       the file standard input reads, or empty for the console
;   stdout      the file standard output writes, or empty for the console
;   stderr      the file standard error writes, or empty for the console;
;               for any of the three, * closes the handle, and a name
;               after < is opened for reading only, so that every write
;               to it fails; for stderr, & writes where standard output
;               does, as 2>&1 would
;   status      where the outcome goes (below), or "!" and the step of
;               the runner's that failed
;   screen      where the text screen goes once the program has ended, or
;               empty for no copy
;   marker      bytes written to the console once the program has ended,
;               before the copy: they show the attribute left in force
;   log         where the program's reads and writes of its handles and
;               its questions about them go, in the order it makes them,
;               or empty for none: a read is "R", the handle and the count
;               asked for (a byte and a word); an IOCTL (44h) "I", the
;               handle and CX; a write "W", the handle, the count and the
;               bytes; any other int 21h call "C", AH and AX
;   wait screen where the text screen goes at the program's first read of
;               standard input, as it shows while the program waits there
; then a word: the write to standard output (the first is 1) before which
; Ctrl-C is typed, or 0 for none; a word: the file, counted in the opens
; the program asks for (the first is 1), that opens but fails every read,
; as on a bad disk, or 0 for none; a word: the write to standard output
; (the first is 1) from which the disk is full: that one writes half of
; what it is given, every later one nothing, or 0 for none; a word: the
; size in paragraphs of the memory block the program is started in, or 0
; for all there is; and then the keys to type before the program starts,
; a word each (the scan code high, the character low, as int 16h AH=05h
; takes them), ended by a zero word.
;
; The program starts on a cleared screen, page 1 of the colour text
; memory, whose copies are the screen files, with page 0's cursor
; elsewhere; with the direction flag and the upper half of ESP set; and in
; memory that holds a pattern, not the zeros DOSBox starts with, each word
; its own offset from the program's PSP, so that data a program expects
; zero but does not clear shows. IOCTL 44h/00h returns the device's
; information in DX alone, as DOS does. Given a block size, the runner
; cuts the free memory so that DOS starts the program in a block of that
; size, keeps the memory above it allocated, and checks afterwards that
; the pattern there is whole. Opens of a file for writing fail, as on a
; read-only file.
;
; DOSBox never calls int 23h for a Ctrl-C typed at its keyboard, as DOS
; does when it finds one waiting at the console, so the runner does it in
; DOS's place: a Ctrl-C typed during a write calls int 23h there, and a
; handler that returns with RETF and the carry set, as the default one
; does, ends the program.
;
; The status file holds the exit code, how the program ended (0 by
; itself, 1 by Ctrl-C), whether Ctrl-C was typed and whether the memory
; above the program's block was written to (0 when it was not, or when
; there was no cut), a byte each, then the size in paragraphs of the block
; the program had and SP at the program's first int 21h call, a word each.
;
; Built with nasm as a flat .COM: nasm -f bin -o RUNNER.COM runner.asm

	cpu 386
	org 100h

STACK_SIZE equ 512
CONTROL_SIZE equ 4096
ENVIRONMENT_ROOM equ 64 ; paragraphs, more than DOS's copy of ours takes

start:
	cld
	; A .COM owns all memory; give back what is not ours, so that the
	; program can be loaded. The stack moves to the end of our block.
	mov sp, stack_top
	mov bx, stack_top + 15
	shr bx, 4
	mov ah, 4Ah ; resize memory block ES (our PSP) to BX paragraphs
	int 21h
	mov si, step_memory
	jc fail_early

	; The control file's name: the command tail without its blanks.
	mov si, 81h
	mov cl, [80h]
	xor ch, ch
.skip:
	jcxz .named
	cmp byte [si], ' '
	jne .named
	inc si
	dec cx
	jmp .skip
.named:
	mov di, si
	add di, cx
	mov byte [di], 0
	; A trailing CR or blank is no part of the name.
.trim:
	cmp di, si
	je .trimmed
	cmp byte [di - 1], ' '
	ja .trimmed
	dec di
	mov byte [di], 0
	jmp .trim
.trimmed:
	mov dx, si
	mov ax, 3D00h ; open DS:DX for reading
	int 21h
	mov si, step_control
	jc fail_early
	mov bx, ax
	mov ah, 3Fh ; read CX bytes from BX into DS:DX
	mov cx, CONTROL_SIZE - 2
	mov dx, control
	int 21h
	mov si, step_control
	jc fail_early
	mov di, control
	add di, ax
	mov word [di], 0 ; a short file still ends its last field and keys
	mov ah, 3Eh ; close BX
	int 21h

	; The fields, in order.
	mov si, control
	mov di, fields
	mov cx, FIELD_COUNT
.field:
	mov [di], si
	add di, 2
.scan:
	lodsb
	test al, al
	jnz .scan
	loop .field
	lodsw
	mov [writes_to_break], ax
	lodsw
	mov [opens_to_fail], ax
	lodsw
	mov [writes_to_shorten], ax
	lodsw
	mov [block_size], ax
	mov [keys], si

	; Where the outcome goes is known now; failures are written there.
	mov ax, [field_status]
	mov [status_name], ax

	; The command tail: its length, its bytes and a CR.
	mov si, [field_tail]
	mov di, tail + 1
	xor cx, cx
.tail:
	lodsb
	test al, al
	jz .tail_done
	cmp cx, 126
	jae .too_long
	stosb
	inc cx
	jmp .tail
.too_long:
	mov si, step_tail
	jmp fail
.tail_done:
	mov [tail], cl
	mov byte [di], 0Dh
	mov [tail_segment], cs
	mov [fcb1_segment], cs
	mov [fcb2_segment], cs

	; Keep our own standard handles, to be put back afterwards.
	xor bx, bx
.save:
	mov ah, 45h ; duplicate handle BX; AX the new one
	int 21h
	mov si, step_redirect
	jc fail
	mov [saved + bx], al
	inc bx
	cmp bx, 3
	jb .save

	; Point standard input, output and error at their files.
	mov dx, [field_stdin]
	mov bx, 0
	mov ax, 3D00h ; open for reading
	call redirect
	mov dx, [field_stdout]
	mov bx, 1
	mov ah, 3Ch ; create, or truncate
	call redirect
	mov dx, [field_stderr]
	mov bx, 2
	mov ah, 3Ch
	call redirect

	; Type the keys, which wait in the BIOS keyboard buffer until the
	; program reads them.
	mov si, [keys]
.type:
	lodsw
	test ax, ax
	jz .typed
	mov cx, ax
	mov ah, 05h ; store CX in the keyboard buffer; AL 1 when full
	int 16h
	test al, al
	jz .type
	call restore
	mov si, step_keys
	jmp fail
.typed:

	; Ctrl-C ends the program, as under the default handler.
	mov ax, 2523h ; set the vector AL to DS:DX
	mov dx, abort_on_break
	int 21h
	; The log, a handle that the program inherits, as the hook writes it
	; while the program's handles are in force.
	mov dx, [field_log]
	mov bx, dx
	cmp byte [bx], 0
	je .no_log
	mov ah, 3Ch
	xor cx, cx
	int 21h
	mov si, step_log
	jnc .log_open
	call restore
	jmp fail
.log_open:
	mov [log_handle], ax
.no_log:
	call lay_out_memory
	mov ax, 0003h ; text mode 3, which clears the screen
	int 10h
	; The program's console is page 1, and page 0's cursor is elsewhere,
	; so that a program that asks the BIOS about another page than the
	; one shown shows it.
	mov ax, 0501h ; show page AL
	int 10h
	mov ah, 02h ; put page BH's cursor at row DH, column DL
	xor bh, bh
	mov dx, 0C28h
	int 10h
	mov ax, 3521h ; the vector AL in ES:BX
	int 21h
	mov [old_int21], bx
	mov [old_int21 + 2], es
	push cs
	pop es
	mov ax, 2521h
	mov dx, watch
	int 21h

	; Start the program. DOS 2 keeps no registers across EXEC, the
	; stack included. DOSBox hands on the direction flag and the upper
	; half of ESP as they are at the call, where it starts every program
	; of its own shell with both clear: set, they show a program that
	; counts on either.
	mov [saved_sp], sp
	mov dx, [field_program]
	mov bx, exec_block
	mov ax, 4B00h ; load and run DS:DX with the block at ES:BX
	mov esi, esp
	or esi, 5A5A0000h
	mov esp, esi
	std
	int 21h
	cli
	mov bx, cs
	mov ss, bx
	mov sp, [cs:saved_sp]
	sti
	mov ds, bx
	mov es, bx
	cld
	jnc .ran
	; A program that Ctrl-C ended comes back with the carry as the
	; handler left it, set: that is no failed EXEC.
	cmp byte [broke], 0
	jne .ran
	call restore
	mov si, step_exec
	jmp fail
.ran:
	mov ah, 4Dh ; the exit code in AL, how it ended in AH
	int 21h
	or ah, [aborted]
	; DOSBox-X says 0 there for a program that Ctrl-C ended.
	or ah, [broke]
	mov [outcome], ax
	add word [first_sp], 6 ; where SP was before the INT
	push ds
	lds dx, [old_int21]
	mov ax, 2521h
	int 21h
	pop ds
	call check_memory
	mov bx, [log_handle]
	test bx, bx
	jz .logged
	mov ah, 3Eh
	int 21h
.logged:
	call restore

	; The marker, then the screen as it shows now.
	mov si, [field_marker]
	mov dx, si
	xor cx, cx
.measure:
	lodsb
	test al, al
	jz .measured
	inc cx
	jmp .measure
.measured:
	jcxz .marked
	mov bx, 1
	mov ah, 40h ; write CX bytes from DS:DX to BX
	int 21h
.marked:
	mov dx, [field_screen]
	mov bx, dx
	cmp byte [bx], 0
	je .screen_done
	mov ah, 3Ch
	xor cx, cx
	int 21h
	mov si, step_screen
	jc fail
	mov bx, ax
	push ds
	call shown_page
	mov cx, 4000
	mov ah, 40h
	int 21h
	pop ds
	mov si, step_screen
	jc fail
	mov ah, 3Eh
	int 21h
.screen_done:

	mov dx, outcome
	mov cx, 8
	call write_status
	mov ax, 4C00h
	int 21h

; Int 21h while the program runs: its reads and writes logged, the reads
; of the chosen file failed, and Ctrl-C typed before the chosen write to
; standard output.
watch:
	cmp word [cs:program_block], 0
	jne .known
	mov [cs:first_sp], sp ; noted up to the program's first call
	call note_program_block
.known:
	cmp ah, 3Dh
	jne .opened
	; Each open ends the failing reads of the file before it, whether it
	; opens or not; the chosen one starts them.
	mov byte [cs:reads_fail], 0
	cmp word [cs:opens_to_fail], 0
	je .counted
	dec word [cs:opens_to_fail]
	jnz .counted
	mov byte [cs:reads_fail], 1
.counted:
	test al, 7 ; an open for writing fails: access denied
	jz .opened
	mov ax, 5
	jmp fail_call
.opened:
	cmp ah, 3Fh
	jne .waited
	test bx, bx
	jnz .waited
	cmp byte [cs:wait_copied], 0
	jne .waited
	mov byte [cs:wait_copied], 1
	push dx
	mov dx, [cs:field_wait_screen]
	call copy_screen
	pop dx
.waited:
	cmp word [cs:log_handle], 0
	je .logged
	cmp ah, 3Fh
	je .log
	cmp ah, 44h
	je .log
	cmp ah, 40h
	je .log
	call from_runner
	je .logged
.log:
	call log_call
.logged:
	cmp ah, 3Fh
	jne .read_done
	cmp bx, 4 ; the standard handles, with AUX and PRN
	jbe .read_done
	cmp bx, [cs:log_handle]
	je .read_done
	cmp byte [cs:reads_fail], 0
	je .read_done
	mov ax, 1Fh ; general failure
	jmp fail_call
.read_done:
	; Both DOSBoxes return a device's information in AX as well as in DX,
	; where DOS returns it: AX gets another word, so that a program that
	; reads AX shows it.
	cmp ax, 4400h
	jne .not_device
	pushf
	call far [cs:old_int21]
	jc fail_call
	mov ax, dx
	not ax
	jmp succeed_call
.not_device:
	cmp ah, 40h
	jne .chain
	cmp bx, 1
	jne .chain
	cmp word [cs:writes_to_break], 0
	je .chain
	dec word [cs:writes_to_break]
	jnz .chain
	mov byte [cs:break_typed], 1
	mov [cs:break_sp], sp
	int 23h
	; IRET, or RETF with the carry clear: the write goes on. RETF with
	; the carry set: the program ends.
	jnc .resume
	cmp sp, [cs:break_sp]
	je .resume
	mov byte [cs:aborted], 1
	mov ax, 4C00h
	jmp far [cs:old_int21]
.resume:
	mov sp, [cs:break_sp]
.chain:
	cmp ah, 40h
	jne .unchanged
	cmp bx, 1
	jne .unchanged
	cmp byte [cs:disk_full], 0
	jne .nothing_written
	cmp word [cs:writes_to_shorten], 0
	je .unchanged
	dec word [cs:writes_to_shorten]
	jnz .unchanged
	; The disk fills up in this write: half of it is written.
	mov byte [cs:disk_full], 1
	push cx
	shr cx, 1
	pushf
	call far [cs:old_int21]
	pop cx ; the program keeps its CX, as DOS does
	jc fail_call
	jmp succeed_call
.nothing_written:
	xor ax, ax
	jmp succeed_call
.unchanged:
	jmp far [cs:old_int21]

; The end of a call that the hook answers itself: the carry set (fail_call)
; or clear (succeed_call) in the flags IRET restores, AX as it is.
fail_call:
	push bp
	mov bp, sp
	or byte [bp + 6], 1
	pop bp
	iret
succeed_call:
	push bp
	mov bp, sp
	and byte [bp + 6], 0FEh
	pop bp
	iret

; Whether the int 21h call that the hook was entered for comes from the
; runner itself: ZF set when it does. Every register is kept.
from_runner:
	push bp
	mov bp, sp
	push ax
	mov ax, cs
	cmp [bp + 6], ax ; the caller's CS, behind BP, our return and its IP
	pop ax
	pop bp
	ret

; Notes the size of the program's block, from its PSP, at its first call.
note_program_block:
	pusha
	push es
	mov ah, 62h ; the PSP's segment in BX
	pushf
	call far [cs:old_int21]
	mov ax, cs ; the runner's own EXEC comes first
	cmp bx, ax
	je .ours
	mov es, bx
	mov ax, [es:2]
	sub ax, bx
	mov [cs:program_block], ax
	mov [cs:program_psp], bx
.ours:
	pop es
	popa
	ret

; DS:DX the text screen of the page shown, 80 x 25 cells in the colour
; text memory at B800:0000, where the BIOS's data keep its offset.
shown_page:
	mov dx, 40h
	mov ds, dx
	mov dx, [4Eh]
	push word 0B800h
	pop ds
	ret

; Copies the text screen of the page shown into the file named at CS:DX,
; through the DOS the hook chains to; every register is kept.
copy_screen:
	pusha
	push ds
	push cs
	pop ds
	mov ah, 3Ch
	xor cx, cx
	pushf
	call far [cs:old_int21]
	jc .done
	mov bx, ax
	call shown_page
	mov cx, 4000
	mov ah, 40h
	pushf
	call far [cs:old_int21]
	mov ah, 3Eh
	pushf
	call far [cs:old_int21]
.done:
	pop ds
	popa
	ret

; Fills the free memory with the pattern, and cuts it as the block size
; asks. The largest free block is cut from the bottom: a room where DOS's
; copy of the environment can go, a paragraph kept allocated, the block
; DOS then starts the program in, since it is the largest one free, and
; the rest, kept allocated.
lay_out_memory:
	call allocate_the_most
	mov [environment_room], ax
	mov bx, ENVIRONMENT_ROOM
	call cut_to_bx
	call allocate_the_most
	mov [wall], ax
	mov bx, 1
	call cut_to_bx
	call allocate_the_most
	mov [program_room], ax
	call fill
	cmp word [block_size], 0
	je .whole
	mov bx, [block_size]
	call cut_to_bx
	call allocate_the_most
	mov [above], ax
	mov [above_size], bx
.whole:
	mov es, [program_room]
	mov ah, 49h ; free the block at ES
	int 21h
	mov es, [environment_room]
	mov ah, 49h
	int 21h
	cmp word [block_size], 0
	jne .done
	mov es, [wall]
	mov ah, 49h
	int 21h
.done:
	push cs
	pop es
	ret

; Allocates the largest free block: AX and ES its segment, BX its size.
allocate_the_most:
	mov bx, 0FFFFh ; more than there is: BX the most there is
	mov ah, 48h ; allocate BX paragraphs; AX the segment
	int 21h
	mov ah, 48h
	int 21h
	jc memory_failed
	mov es, ax
	ret

; Cuts the block at ES to BX paragraphs.
cut_to_bx:
	mov ah, 4Ah
	int 21h
	jc memory_failed
	ret

memory_failed:
	call restore
	mov si, step_memory
	jmp fail

; Whether the memory above the program's block holds the pattern still,
; and its blocks free as they should; then they are given back.
check_memory:
	cmp word [block_size], 0
	je .done
	; DOSBox's EXEC sets SP to FFFEh and writes below it, a zero word
	; and the registers it starts a .COM program with, whatever the size
	; of its block: those 48 bytes are DOSBox's, not the program's, and
	; where they lie above the block they get the pattern back. (For a
	; block of 4092 to 4095 paragraphs some of them are the next block's
	; header, which stays as it is.)
	mov ax, [program_psp]
	test ax, ax
	jz .checked_dos
	movzx ecx, word [block_size]
	inc ecx
	shl ecx, 4 ; where the data above start, from the PSP
	cmp ecx, 10000h
	jae .checked_dos
	mov di, 0FFD0h
	cmp cx, di
	jbe .restore_from_di
	mov di, cx
.restore_from_di:
	mov es, ax
	sub ax, [program_room]
	shl ax, 4
	mov dx, ax
.restore:
	mov ax, di
	add ax, dx
	stosw
	test di, di ; up to the end of the segment
	jnz .restore
.checked_dos:
	mov es, [above]
	mov bx, [above_size]
	mov dx, es
	sub dx, [program_room]
	shl dx, 4 ; the pattern's offset there
.part:
	mov cx, bx
	cmp cx, 800h
	jbe .last
	mov cx, 800h
.last:
	sub bx, cx
	push cx
	shl cx, 3 ; 8 words a paragraph
	xor di, di
.word:
	mov ax, di
	add ax, dx
	scasw
	jne .damaged_in_part
	loop .word
	pop cx
	mov ax, es
	add ax, cx
	mov es, ax
	add dx, 8000h
	test bx, bx
	jnz .part
	jmp .freed
.damaged_in_part:
	pop cx
.damaged:
	mov byte [damaged], 1
.freed:
	mov es, [above]
	mov ah, 49h
	int 21h
	jc .destroyed
	mov es, [wall]
	mov ah, 49h
	int 21h
	jnc .done
.destroyed:
	mov byte [damaged], 1
.done:
	push cs
	pop es
	ret

; Fills BX paragraphs from ES:0, the program's block to be, with the
; pattern: each word holds its own offset from there, so that no two words
; of the program's segment are alike, and neither are two of its data that
; it should have cleared.
fill:
	push es
	push bx
	xor dx, dx ; the part's offset from the start, in its segment
.part:
	mov cx, bx
	cmp cx, 800h
	jbe .last
	mov cx, 800h
.last:
	sub bx, cx
	push cx
	shl cx, 2 ; 4 double words a paragraph
	xor di, di
	mov ax, dx ; the words at DI and DI + 2
	add ax, 2
	shl eax, 16
	mov ax, dx
.words:
	stosd
	add eax, 00040004h ; carries out of the low word at the part's end only
	loop .words
	pop cx
	mov ax, es
	add ax, cx
	mov es, ax
	add dx, 8000h ; a whole part, 32 KiB, the last one excepted
	test bx, bx
	jnz .part
	pop bx
	pop es
	ret

; Logs the read (AH 3Fh) or write (40h) of CX bytes at DS:DX on handle
; BX, the IOCTL (44h) of handle BX, or any other call, its AH and AX, that
; the program asks for, through DOS's own int 21h; every register is kept.
log_call:
	pusha
	push ds
	mov [cs:log_entry + 1], bl
	mov [cs:log_entry + 2], cx
	mov byte [cs:log_entry], 'R'
	cmp ah, 3Fh
	je .entry
	mov byte [cs:log_entry], 'I'
	cmp ah, 44h
	je .entry
	mov byte [cs:log_entry], 'W'
	cmp ah, 40h
	je .entry
	mov byte [cs:log_entry], 'C'
	mov [cs:log_entry + 1], ah
	mov [cs:log_entry + 2], ax
.entry:
	push dx
	push cx
	push ax
	push ds
	push cs
	pop ds
	mov ah, 40h
	mov bx, [log_handle]
	mov cx, 4
	mov dx, log_entry
	pushf
	call far [cs:old_int21]
	pop ds
	pop ax
	pop cx
	pop dx
	cmp ah, 40h
	jne .done
	mov ah, 40h
	mov bx, [cs:log_handle]
	pushf
	call far [cs:old_int21]
.done:
	pop ds
	popa
	ret

; The default Ctrl-C handler's answer: end the program.
abort_on_break:
	mov byte [cs:broke], 1
	stc
	retf

; Points handle BX at the file named at DS:DX, opened by the function in
; AH (3Dh with AL 0, or 3Ch); an empty name leaves it as it is, * closes
; it, and a name after < is opened for reading whatever AH says.
redirect:
	push bx
	mov bx, dx
	cmp byte [bx], 0
	je .leave
	cmp word [bx], '*'
	je .close
	cmp word [bx], '&'
	je .with_output
	cmp byte [bx], '<'
	jne .open
	inc dx
	mov ax, 3D00h
.open:
	xor cx, cx ; normal attributes, for 3Ch
	int 21h
	pop cx
	jc .failed
	mov bx, ax
	mov ah, 46h ; make handle CX refer to what BX does
	int 21h
	jc .failed
	mov ah, 3Eh
	int 21h
.done:
	ret
.leave:
	pop bx
	ret
.close:
	pop bx
	mov ah, 3Eh
	int 21h
	ret
.with_output:
	pop cx
	mov bx, 1
	mov ah, 46h ; handle CX refers to what standard output does
	int 21h
	jc .failed
	ret
.failed:
	call restore
	mov si, step_redirect
	jmp fail

; Puts our own standard handles back.
restore:
	xor cx, cx
.handle:
	mov bx, cx
	mov bl, [saved + bx]
	mov ah, 46h
	int 21h
	mov ah, 3Eh
	int 21h
	inc cx
	cmp cx, 3
	jb .handle
	ret

; Writes CX bytes at DS:DX as the whole status file.
write_status:
	push dx
	push cx
	mov dx, [status_name]
	xor cx, cx
	mov ah, 3Ch
	int 21h
	pop cx
	pop dx
	jc .none
	mov bx, ax
	mov ah, 40h
	int 21h
	mov ah, 3Eh
	int 21h
.none:
	ret

; The step at DS:SI failed: "!" and its name in the status file, if there
; is one yet, and on the console.
fail:
	mov dx, si
	xor cx, cx
.length:
	lodsb
	inc cx
	cmp al, '$'
	jne .length
	dec cx
	push dx
	call write_status
	pop dx
	jmp fail_early.say
fail_early:
	mov dx, si
.say:
	mov ah, 09h ; write the $-terminated text at DS:DX
	int 21h
	mov ax, 4CFFh
	int 21h

step_memory db "!memory$"
step_control db "!control file$"
step_tail db "!command tail too long$"
step_redirect db "!redirection$"
step_keys db "!keyboard buffer full$"
step_exec db "!exec$"
step_screen db "!screen$"
step_log db "!log$"

FIELD_COUNT equ 10
fields:
field_program dw 0
field_tail dw 0
field_stdin dw 0
field_stdout dw 0
field_stderr dw 0
field_status dw 0
field_screen dw 0
field_marker dw 0
field_log dw 0
field_wait_screen dw 0
keys dw 0
status_name dw no_status
no_status db 0

exec_block:
	dw 0 ; the environment: a copy of ours
	dw tail
tail_segment dw 0
	dw fcb
fcb1_segment dw 0
	dw fcb
fcb2_segment dw 0

fcb db 0, "           ", 0, 0, 0, 0
saved db 0, 0, 0
saved_sp dw 0
outcome dw 0
break_typed db 0
damaged db 0
program_block dw 0
first_sp dw 0 ; SP in the hook at the program's first call
aborted db 0 ; 1, where 4Dh's AH says how the program ended
broke db 0 ; 1 once the Ctrl-C handler has ended the program
writes_to_break dw 0
opens_to_fail dw 0
reads_fail db 0 ; 1 while the chosen file is the one open
writes_to_shorten dw 0
disk_full db 0
block_size dw 0
wait_copied db 0
environment_room dw 0
wall dw 0
program_room dw 0
above dw 0
program_psp dw 0
above_size dw 0
old_int21 dd 0
break_sp dw 0
log_handle dw 0
log_entry db 0, 0, 0, 0

	section .bss
tail resb 128
control resb CONTROL_SIZE
	alignb 16
	resb STACK_SIZE
stack_top:
