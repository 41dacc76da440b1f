; SCREEN.COM: copies the colour text screen (B800:0000, 80 x 25 cells) into
; the file its command tail names, for a run that the runner cannot start:
; it is 8086 code, which any processor DOS runs on runs, where the runner
; needs a 386.
;
;   SCREEN file
;
; Exit code 0 once copied, 1 when the file cannot be made or written.
;
; Built with nasm as a flat .COM: nasm -f bin -o SCREEN.COM screen.asm

	cpu 8086
	org 100h

start:
	cld
	; The file's name: the command tail without its blanks, ended by
	; the CR that DOS puts after it.
	mov si, 81h
.skip:
	cmp byte [si], ' '
	jne .named
	inc si
	jmp .skip
.named:
	mov di, si
.end:
	cmp byte [di], ' '
	jbe .ended
	inc di
	jmp .end
.ended:
	mov byte [di], 0
	mov dx, si
	xor cx, cx ; normal attributes
	mov ah, 3Ch ; create, or truncate, DS:DX
	int 21h
	jc failed
	mov bx, ax
	push ds
	mov ax, 0B800h
	mov ds, ax
	xor dx, dx
	mov cx, 4000
	mov ah, 40h ; write CX bytes from DS:DX to BX
	int 21h
	pop ds
	jc failed
	cmp ax, cx
	jne failed
	mov ah, 3Eh ; close BX
	int 21h
	mov ax, 4C00h
	int 21h
failed:
	mov ax, 4C01h
	int 21h
