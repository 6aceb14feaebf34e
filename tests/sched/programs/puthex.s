# Prints r2 as eight hex digits and a newline. Changes r0..r5, r28..r30.
	.text
	.global	_puthex
_puthex:
	move	r27,r29
	move	r2,r4
	moveq	8,r5
l900:
	move	r4,r2
	shrq	28,r2
	movei	#l902,r3
	add	r3,r2
	loadb	(r2),r2
	movei	#_putchar,r30
	move	pc,r27
	jump	(r30)
	addq	6,r27
	shlq	4,r4
	subq	1,r5
	jr	nz,l900
	nop
	moveq	10,r2
	movei	#_putchar,r30
	move	pc,r27
	jump	(r30)
	addq	6,r27
	move	r29,r27
	jump	(r27)
	nop
	.data
l902:
	.byte	48
	.byte	49
	.byte	50
	.byte	51
	.byte	52
	.byte	53
	.byte	54
	.byte	55
	.byte	56
	.byte	57
	.byte	65
	.byte	66
	.byte	67
	.byte	68
	.byte	69
	.byte	70
