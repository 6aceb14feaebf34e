# Loads and stores through r14 with constant and register offsets.
	.text
	.global	_main
_main:
	move	r27,r20
	movei	#l500,r14
	moveq	4,r5
	load	(r14+1),r6
	load	(r14+2),r7
	add	r6,r7
	store	r7,(r14+3)
	load	(r14+r5),r8
	add	r8,r7
	moveq	8,r5
	store	r7,(r14+r5)
	load	(r14+3),r0
	load	(r14+2),r9
	add	r9,r0
	add	r7,r0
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
l500:
	.4byte	1000
	.4byte	200
	.4byte	30
	.4byte	4
