; TICKS.COM: how long a DOS program takes, in BIOS ticks (18.2 a second),
; the clock of the emulated machine, which does not move with the host's
; load. It runs the program count times, one after another, with the
; arguments given and the standard handles it has itself, and writes the
; ticks they took, in decimal, into the result file.
;
;   TICKS result count program [arguments]
;
; The clock is read at the start of a tick, so that the count starts
; whole. Exit status 1, and "failed" in the result file, when a run cannot
; be started or ends with a status other than 0.
; nasm -f bin -o TICKS.COM ticks.asm
	cpu 386
	org 100h

start:
	cld
	mov sp, stack_top
	; Keep only this program, its data and its stack, so that DOS has
	; the rest of memory for the program it runs.
	mov ah, 4Ah
	mov bx, (stack_top - $$ + 100h + 15) / 16
	int 21h
	jc fail_early
	; The words of the command line: result, count, program, and the rest
	; is the program's command tail.
	mov si, 81h
	call word_at
	mov [result_name], di
	call word_at
	mov [count_text], di
	call word_at
	mov [program_name], di
	; The tail: from SI (at the blank after the program's name, or the
	; CR) to the CR, with its length in front.
	mov di, tail + 1
	xor cx, cx
.tail:
	lodsb
	cmp al, 0Dh
	je .tail_done
	test al, al
	jz .tail_done
	stosb
	inc cx
	jmp .tail
.tail_done:
	mov al, 0Dh
	stosb
	mov [tail], cl
	; The count, in decimal.
	mov si, [count_text]
	xor bx, bx
.digit:
	lodsb
	sub al, '0'
	jb .counted
	cmp al, 9
	ja .counted
	movzx ax, al
	imul bx, bx, 10
	add bx, ax
	jmp .digit
.counted:
	mov [runs], bx
	; The parameter block: the environment inherited, the tail, and the
	; two FCBs of this program's PSP.
	mov word [block], 0
	mov word [block + 2], tail
	mov [block + 4], cs
	mov word [block + 6], 5Ch
	mov [block + 8], cs
	mov word [block + 10], 6Ch
	mov [block + 12], cs
	; Wait for a tick to begin, then count.
	call ticks_now
	mov bx, ax
.wait:
	call ticks_now
	cmp ax, bx
	je .wait
	mov [started], eax
.run:
	cmp word [runs], 0
	je .ran
	mov [saved_sp], sp
	mov ax, 4B00h
	mov dx, [program_name]
	mov bx, block
	int 21h
	; DOS 2 does not keep SS:SP across EXEC.
	mov bx, cs
	mov ss, bx
	mov sp, [cs:saved_sp]
	mov ds, bx
	mov es, bx
	cld
	jc failed
	mov ah, 4Dh ; the program's exit status
	int 21h
	test al, al
	jnz failed
	dec word [runs]
	jmp .run
.ran:
	call ticks_now
	sub eax, [started]
	; In decimal, from the last digit.
	mov di, number_end
	mov ebx, 10
.divide:
	xor edx, edx
	div ebx
	add dl, '0'
	dec di
	mov [di], dl
	test eax, eax
	jnz .divide
	mov dx, di
	mov cx, number_end + 2
	sub cx, di
	call write_result
	mov ax, 4C00h
	int 21h

failed:
	mov dx, failed_text
	mov cx, failed_text_end - failed_text
	call write_result
fail_early:
	mov ax, 4C01h
	int 21h

; The BIOS tick count (0040:006C) in EAX, read with interrupts off.
ticks_now:
	push es
	push 40h
	pop es
	cli
	mov eax, [es:6Ch]
	sti
	pop es
	ret

; The word at SI, after blanks, ended by a NUL in place; DI its start, SI
; after it, or at the NUL when the word ended the line.
word_at:
.blank:
	lodsb
	cmp al, ' '
	je .blank
	lea di, [si - 1]
.letter:
	cmp al, ' '
	je .ended
	cmp al, 0Dh
	je .end_of_line
	lodsb
	jmp .letter
.end_of_line:
	dec si
	mov byte [si], 0
	ret
.ended:
	mov byte [si - 1], 0
	ret

; Writes CX bytes at DX into the result file, made anew.
write_result:
	push cx
	push dx
	mov ah, 3Ch
	xor cx, cx
	mov dx, [result_name]
	int 21h
	pop dx
	pop cx
	jc .done
	mov bx, ax
	mov ah, 40h
	int 21h
	mov ah, 3Eh
	int 21h
.done:
	ret

failed_text db "failed", 0Dh, 0Ah
failed_text_end:

number db "0000000000"
number_end db 0Dh, 0Ah

result_name dw 0
count_text dw 0
program_name dw 0
runs dw 0
started dd 0
saved_sp dw 0
block times 14 db 0
tail times 130 db 0

	align 2
	times 512 db 0
stack_top:
