; RENDER.COM: the floor QUILM.COM's plain mode is measured against, a
; renderer written as tightly as DOS allows. It writes the bytes quilm
; writes for one image, in plain mode: each character byte through a table
; (the top bit dropped, 00-20 and 7F as blanks), the blanks at the end of
; a row left out, CR LF after each complete row, an incomplete last row as
; far as it goes. It reads 32000 bytes (200 rows) at a time. Built as it is,
; it writes what each read gives in one call; built with BLOCK defined
; (nasm -DBLOCK), it writes whole blocks of 512 bytes, as quilm writes a
; file, keeping the rest for the next read, and what is left at the end.
;
;   RENDER file
;
; Exit status 1 when the file cannot be opened or read. A read of less than
; 32000 bytes is taken for the end of the file, as a DOS file gives it.
; nasm -f bin -o RENDER.COM render.asm
	cpu 386
	org 100h

read_size equ 32000
block_size equ 512

start:
	cld
	; The name, from the command line in the PSP: the first word.
	mov si, 81h
.blank:
	lodsb
	cmp al, ' '
	je .blank
	cmp al, 9
	je .blank
	lea dx, [si - 1]
.name:
	cmp al, 0Dh
	je .named
	cmp al, ' '
	je .named
	cmp al, 9
	je .named
	lodsb
	jmp .name
.named:
	mov byte [si - 1], 0
	mov ax, 3D00h ; open for reading
	int 21h
	jc fail
	mov [handle], ax
	mov bx, shown ; XLAT's table, from here to the end

next_block:
	push bx
	mov ah, 3Fh
	mov bx, [handle]
	mov cx, read_size
	mov dx, image
	int 21h
	pop bx
	jc fail
	mov [got], ax
	mov si, image
	mov di, [text_end]
	; The complete rows: 160 bytes each.
	xor dx, dx
	mov cx, 160
	div cx
	mov bp, ax ; rows
	mov [left], dx ; bytes after the last complete row
	test bp, bp
	jz .rows_done
.row:
	mov cx, 80
	mov dx, di ; where the row ends, trailing blanks left out
.cell:
	lodsw ; AL the character, AH the attribute
	xlatb
	stosb
	cmp al, ' '
	je .blank_cell
	mov dx, di
.blank_cell:
	loop .cell
	mov di, dx
	mov ax, 0A0Dh ; CR LF
	stosw
	dec bp
	jnz .row
.rows_done:
	; Cells of an incomplete row: only at the end of the file.
	mov cx, [left]
	shr cx, 1
	jz .written
	mov dx, di
.last_cell:
	lodsw
	xlatb
	stosb
	cmp al, ' '
	je .last_blank
	mov dx, di
.last_blank:
	loop .last_cell
	mov di, dx
.written:
%ifdef BLOCK
	mov dx, text
.whole_block:
	mov cx, di
	sub cx, dx
	cmp cx, block_size
	jb .blocks_done
	mov cx, block_size
	call write
	add dx, block_size
	jmp .whole_block
.blocks_done:
	; The rest waits at the front for the next read, and goes out at the
	; end of the file.
	cmp word [got], read_size
	jne .rest
	mov cx, di
	sub cx, dx
	mov si, dx
	mov di, text
	rep movsb
	mov [text_end], di
	jmp next_block
.rest:
	mov cx, di
	sub cx, dx
	call write
%else
	mov cx, di
	mov dx, text
	sub cx, dx
	call write
	cmp word [got], read_size
	je next_block
%endif
	mov ax, 4C00h
	int 21h

; Writes CX bytes at DX to standard output, none when CX is 0; BX and DX
; are kept.
write:
	jcxz .nothing
	push bx
	mov ah, 40h
	mov bx, 1
	int 21h
	pop bx
	jc fail
.nothing:
	ret

fail:
	mov ax, 4C01h
	int 21h

; What each character byte shows as.
shown:
%assign byte 0
%rep 256
%assign character byte & 7Fh
%if character <= 20h || character = 7Fh
	db ' '
%else
	db character
%endif
%assign byte byte + 1
%endrep

handle dw 0
got dw 0
left dw 0
text_end dw text ; the end of what waits to be written

	align 2
image: ; read_size bytes
text equ image + read_size ; 200 rows of 82 bytes at most, after what waits
