# 32-bit multiply, divide and remainder for code in GPU local RAM (the
# "gpu" variants). Same contract as arith.s: signed operands in r0 and r1,
# unsigned ones in r2 and r3, result in r0; only r0-r3, r28, r30 and the
# flags change. The remainder comes from the core's remainder register
# (0xF0211C), which holds the true remainder when the quotient is odd and the
# remainder minus the divisor when it is even.
	.section	".gpu","acrwx"

	.global	___mulint32gpu
___mulint32gpu:
	move	r0,r28
	move	r1,r30
	shrq	16,r28
	shrq	16,r30
	mult	r1,r28
	mult	r0,r30
	add	r30,r28
	shlq	16,r28
	mult	r1,r0
	jump	(r27)
	add	r28,r0

	.global	___divuint32gpu
___divuint32gpu:
	move	r2,r0
	div	r3,r0
	jump	(r27)
	or	r0,r0

	.global	___moduint32gpu
___moduint32gpu:
	move	r2,r0
	div	r3,r0
	movei	#0xF0211C,r28
	btst	0,r0
	load	(r28),r0
	jump	nz,(r27)
	nop
	jump	(r27)
	add	r3,r0

	.global	___divint32gpu
___divint32gpu:
	move	r0,r28
	xor	r1,r28
	abs	r0
	move	r1,r30
	abs	r30
	div	r30,r0
	btst	31,r28
	jump	z,(r27)
	or	r0,r0
	jump	(r27)
	neg	r0

	.global	___modint32gpu
___modint32gpu:
	move	r0,r2
	abs	r0
	move	r1,r30
	abs	r30
	div	r30,r0
	movei	#0xF0211C,r28
	btst	0,r0
	load	(r28),r0
	jr	nz,l1
	nop
	add	r30,r0
l1:
	btst	31,r2
	jump	z,(r27)
	nop
	jump	(r27)
	neg	r0
