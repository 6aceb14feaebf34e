# Quotients of a division loop, and a value built while the divider runs.
	.text
	.global	_main
_main:
	move	r27,r20
	movei	#1000003,r4
	moveq	7,r5
	moveq	0,r21
	moveq	3,r22
l600:
	move	r4,r6
	div	r5,r6
	moveq	13,r9
	shlq	2,r9
	add	r9,r21
	or	r6,r6
	add	r6,r21
	addq	2,r5
	subq	1,r22
	jr	nz,l600
	nop
	move	r21,r2
	movei	#_puthex,r30
	move	pc,r27
	jump	(r30)
	addq	6,r27
	move	r21,r0
	move	r20,r27
	jump	(r27)
	nop
