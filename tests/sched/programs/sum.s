# Sum and xor of an array, two elements per round; the branch tests the
# flags of the loop counter's subq.
	.text
	.global	_main
_main:
	movei	#l100,r4
	moveq	8,r5
	moveq	0,r0
	moveq	0,r6
l101:
	load	(r4),r7
	addqt	4,r4
	add	r7,r0
	load	(r4),r8
	addqt	4,r4
	xor	r8,r6
	subq	2,r5
	jr	nz,l101
	nop
	shlq	16,r6
	add	r6,r0
	move	r27,r20
	move	r0,r21
	move	r0,r2
	movei	#_puthex,r30
	move	pc,r27
	jump	(r30)
	addq	6,r27
	move	r21,r0
	move	r20,r27
	jump	(r27)
	nop
	.data
	.balign	4
l100:
	.4byte	3
	.4byte	5
	.4byte	7
	.4byte	11
	.4byte	13
	.4byte	17
	.4byte	19
	.4byte	23
