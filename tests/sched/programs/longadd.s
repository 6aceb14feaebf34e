# 64-bit sums: addc reads the carry of the add before it.
	.text
	.global	_main
_main:
	movei	#0xfffffff0,r4
	moveq	1,r5
	moveq	0,r6
	moveq	0,r7
	moveq	20,r8
l300:
	add	r4,r6
	addc	r5,r7
	addq	3,r4
	subq	1,r8
	jr	nz,l300
	nop
	move	r27,r20
	move	r7,r2
	movei	#_puthex,r30
	move	pc,r27
	jump	(r30)
	addq	6,r27
	move	r6,r2
	movei	#_puthex,r30
	move	pc,r27
	jump	(r30)
	addq	6,r27
	move	r6,r0
	xor	r7,r0
	move	r20,r27
	jump	(r27)
	nop
