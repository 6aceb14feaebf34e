# 32-bit multiply, divide and remainder for code in main memory.
# Signed routines take their operands in r0 and r1, unsigned ones in r2
# and r3; the result is in r0. They change only r0-r3, r28, r30 and the
# flags, return through r27 and touch no memory. Division by zero gives
# the hardware quotient 0xFFFFFFFF and a remainder equal to the dividend.
# The remainder is computed as a - q*b, so these routines do not depend on
# which core's remainder register is reachable.
	.text

# r0 = low 32 bits of r0 * r1 = al*bl + ((ah*bl + al*bh) << 16)
	.global	___mulint32
___mulint32:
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

# r0 = r2 / r3, unsigned
	.global	___divuint32
___divuint32:
	move	r2,r0
	div	r3,r0
	jump	(r27)
	or	r0,r0

# r0 = r2 % r3, unsigned
	.global	___moduint32
___moduint32:
	move	r2,r0
	div	r3,r0
	move	r0,r28
	move	r3,r30
	shrq	16,r28
	shrq	16,r30
	mult	r3,r28
	mult	r0,r30
	add	r30,r28
	shlq	16,r28
	mult	r3,r0
	add	r28,r0
	neg	r0
	jump	(r27)
	add	r2,r0

# r0 = r0 / r1, signed, rounded towards zero
	.global	___divint32
___divint32:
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

# r0 = r0 % r1, signed, with the sign of the dividend
	.global	___modint32
___modint32:
	move	r0,r2
	abs	r0
	move	r1,r30
	abs	r30
	move	r0,r3
	div	r30,r0
	move	r0,r28
	shrq	16,r28
	mult	r30,r28
	move	r30,r1
	shrq	16,r1
	mult	r0,r1
	add	r1,r28
	shlq	16,r28
	mult	r30,r0
	add	r28,r0
	sub	r0,r3
	btst	31,r2
	jump	z,(r27)
	move	r3,r0
	jump	(r27)
	neg	r0
