# Filled delay slots without a barrier line after them: the instruction in
# the slot runs, the ones after it up to the target do not.
	.text
	.global	_main
_main:
	move	r27,r20
	movei	#l720,r4
	moveq	0,r9
	moveq	0,r10
	jr	t,l710
	moveq	5,r9
	load	(r4),r10
	addq	1,r10
l710:
	moveq	3,r11
	cmpq	3,r11
	jr	nz,l711
	addqt	2,r9
	load	(r4),r11
	add	r11,r9
l711:
	move	r9,r0
	add	r10,r0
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
l720:
	.4byte	100
