# A loop in GPU local RAM over data there: loads, multiplies and a division
# with the timings of local RAM.
	.text
	.global	_main
_main:
	move	r27,r20
	movei	#l800,r30
	move	pc,r27
	jump	(r30)
	addq	6,r27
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
	.section	".gpu","acrwx"
	.balign	4
l800:
	movei	#l810,r4
	moveq	6,r5
	moveq	0,r0
	moveq	0,r6
l801:
	load	(r4),r7
	addqt	4,r4
	move	r7,r8
	imult	r7,r8
	add	r8,r0
	load	(r4),r9
	addqt	4,r4
	move	r9,r10
	shlq	3,r10
	xor	r10,r6
	subq	2,r5
	jr	nz,l801
	nop
	movei	#1000003,r11
	moveq	7,r12
	div	r12,r11
	add	r6,r0
	moveq	13,r13
	shlq	2,r13
	add	r13,r0
	add	r11,r0
	jump	(r27)
	nop
	.balign	4
l810:
	.4byte	3
	.4byte	5
	.4byte	7
	.4byte	11
	.4byte	13
	.4byte	17
