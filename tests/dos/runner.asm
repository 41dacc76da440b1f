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
;   log         where the program's reads and writes of its handles go, in
;               the order it makes them, or empty for none: a read is "R",
;               the handle and the count asked for (a byte and a word); a
;               write "W", the handle, the count and the bytes
; then a word: the write to standard output (the first is 1) before which
; Ctrl-C is typed, or 0 for none; a word: the file, counted in the opens
; the program asks for (the first is 1), that opens but fails every read,
; as on a bad disk, or 0 for none; and then the keys to type before the program starts, a word
; each (the scan code high, the character low, as int 16h AH=05h takes
; them), ended by a zero word.
;
; DOSBox never calls int 23h for a Ctrl-C typed at its keyboard, as DOS
; does when it finds one waiting at the console, so the runner does it in
; DOS's place: a Ctrl-C typed during a write calls int 23h there, and a
; handler that returns with RETF and the carry set, as the default one
; does, ends the program.
;
; The status file holds the exit code, how the program ended (0 by
; itself, 1 by Ctrl-C) and whether Ctrl-C was typed, a byte each.
;
; Built with nasm as a flat .COM: nasm -f bin -o RUNNER.COM runner.asm

	cpu 386
	org 100h

STACK_SIZE equ 512
CONTROL_SIZE equ 4096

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
	cmp word [writes_to_break], 0
	jne .hook
	cmp word [opens_to_fail], 0
	jne .hook
	cmp word [log_handle], 0
	je .unhooked
.hook:
	mov ax, 3521h ; the vector AL in ES:BX
	int 21h
	mov [old_int21], bx
	mov [old_int21 + 2], es
	push cs
	pop es
	mov ax, 2521h
	mov dx, watch
	int 21h
.unhooked:

	; Start the program. DOS 2 keeps no registers across EXEC, the
	; stack included.
	mov [saved_sp], sp
	mov dx, [field_program]
	mov bx, exec_block
	mov ax, 4B00h ; load and run DS:DX with the block at ES:BX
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
	call restore
	mov si, step_exec
	jmp fail
.ran:
	mov ah, 4Dh ; the exit code in AL, how it ended in AH
	int 21h
	or ah, [aborted]
	mov [outcome], ax
	cmp word [old_int21 + 2], 0
	je .unhooked_again
	push ds
	lds dx, [old_int21]
	mov ax, 2521h
	int 21h
	pop ds
.unhooked_again:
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
	mov ax, 0B800h ; the colour text screen, 80 x 25 cells
	mov ds, ax
	xor dx, dx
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
	mov cx, 3
	call write_status
	mov ax, 4C00h
	int 21h

; Int 21h while the program runs: its reads and writes logged, the reads
; of the chosen file failed, and Ctrl-C typed before the chosen write to
; standard output.
watch:
	cmp word [cs:log_handle], 0
	je .logged
	cmp ah, 3Fh
	je .log
	cmp ah, 40h
	jne .logged
.log:
	call log_call
.logged:
	; Each open ends the failing reads of the file before it, whether it
	; opens or not; the chosen one starts them.
	cmp ah, 3Dh
	jne .opened
	mov byte [cs:reads_fail], 0
	cmp word [cs:opens_to_fail], 0
	je .opened
	dec word [cs:opens_to_fail]
	jnz .opened
	mov byte [cs:reads_fail], 1
.opened:
	cmp ah, 3Fh
	jne .read_done
	cmp bx, 4 ; the standard handles, with AUX and PRN
	jbe .read_done
	cmp bx, [cs:log_handle]
	je .read_done
	cmp byte [cs:reads_fail], 0
	je .read_done
	; The read fails: the carry set in the flags IRET restores.
	push bp
	mov bp, sp
	or byte [bp + 6], 1
	pop bp
	mov ax, 1Fh ; general failure
	iret
.read_done:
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
	jmp far [cs:old_int21]

; Logs the read (AH 3Fh) or write (40h) of CX bytes at DS:DX on handle
; BX that the program asks for, through DOS's own int 21h; every register
; is kept.
log_call:
	pusha
	push ds
	mov [cs:log_entry + 1], bl
	mov [cs:log_entry + 2], cx
	mov byte [cs:log_entry], 'R'
	cmp ah, 3Fh
	je .entry
	mov byte [cs:log_entry], 'W'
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

FIELD_COUNT equ 9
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
aborted db 0 ; 1, where 4Dh's AH says how the program ended
writes_to_break dw 0
opens_to_fail dw 0
reads_fail db 0 ; 1 while the chosen file is the one open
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
