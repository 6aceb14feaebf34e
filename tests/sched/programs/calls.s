# A loop of calls through move pc; the callee keeps its argument on the stack.
	.text
	.global	_main
_main:
	move	r27,r20
	moveq	0,r21
	moveq	5,r22
l200:
	move	r22,r2
	movei	#l210,r30
	move	pc,r27
	jump	(r30)
	addq	6,r27
	add	r0,r21
	subq	1,r22
	jr	nz,l200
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
# x*x + 3*x
l210:
	subq	4,r26
	store	r2,(r26)
	move	r2,r0
	imult	r2,r0
	load	(r26),r3
	move	r3,r4
	add	r3,r4
	add	r3,r4
	add	r4,r0
	addq	4,r26
	jump	(r27)
	nop
