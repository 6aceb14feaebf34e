# 64-bit integer support routines called by tarn's code for long long
# multiplication, division, remainder and shifts by a variable count.
#
# Convention: the first operand in r28 (low word) and r29 (high word);
# the second operand on the r26 stack, pushed by the caller: for the
# arithmetic routines its high word at (r26) and its low word at
# (r26)+4, for the shifts one long holding the count. The result is
# returned in r28/r29 and the routine pops its stack operand. Every
# register except r27, r28, r29, r30 and the flags is preserved; the
# return address is in r27. Division by zero gives an all-ones quotient
# and the dividend as remainder (C leaves it undefined).
#
# Each entry saves r8, puts its mode in r8 and jumps to the common part,
# which saves r0..r7, loads the second operand into r1 (high) and r0
# (low) and dispatches on the mode.
	.text

	.global	___mulint64
___mulint64:
	subqt	4,r26
	store	r8,(r26)
	movei	#l1,r30
	jump	(r30)
	moveq	0,r8

	.global	___divuint64
___divuint64:
	subqt	4,r26
	store	r8,(r26)
	movei	#l1,r30
	jump	(r30)
	moveq	1,r8

	.global	___moduint64
___moduint64:
	subqt	4,r26
	store	r8,(r26)
	movei	#l1,r30
	jump	(r30)
	moveq	2,r8

	.global	___divint64
___divint64:
	subqt	4,r26
	store	r8,(r26)
	movei	#l1,r30
	jump	(r30)
	moveq	3,r8

	.global	___modint64
___modint64:
	subqt	4,r26
	store	r8,(r26)
	movei	#l1,r30
	jump	(r30)
	moveq	4,r8

	.global	___shlint64
___shlint64:
	subqt	4,r26
	store	r8,(r26)
	movei	#l1,r30
	jump	(r30)
	moveq	5,r8

	.global	___shruint64
___shruint64:
	subqt	4,r26
	store	r8,(r26)
	movei	#l1,r30
	jump	(r30)
	moveq	6,r8

	.global	___shrint64
___shrint64:
	subqt	4,r26
	store	r8,(r26)
	movei	#l1,r30
	jump	(r30)
	moveq	7,r8

# Common entry: save r7..r0, load the operand, dispatch.
l1:
	subqt	4,r26
	store	r7,(r26)
	subqt	4,r26
	store	r6,(r26)
	subqt	4,r26
	store	r5,(r26)
	subqt	4,r26
	store	r4,(r26)
	subqt	4,r26
	store	r3,(r26)
	subqt	4,r26
	store	r2,(r26)
	subqt	4,r26
	store	r1,(r26)
	subqt	4,r26
	store	r0,(r26)
	move	r26,r30
	addqt	32,r30
	addqt	4,r30
	load	(r30),r1
	addqt	4,r30
	load	(r30),r0
	moveq	0,r4
	movei	#l10,r30
	cmpq	0,r8
	jump	z,(r30)
	nop
	movei	#l20,r30
	cmpq	1,r8
	jump	z,(r30)
	nop
	movei	#l21,r30
	cmpq	2,r8
	jump	z,(r30)
	nop
	movei	#l22,r30
	cmpq	3,r8
	jump	z,(r30)
	nop
	movei	#l23,r30
	cmpq	4,r8
	jump	z,(r30)
	nop
	movei	#l30,r30
	cmpq	5,r8
	jump	z,(r30)
	nop
	movei	#l31,r30
	cmpq	6,r8
	jump	z,(r30)
	nop
	movei	#l32,r30
	jump	(r30)
	nop

# Common exit: restore r0..r7, pop the operand (4 bytes for the shifts,
# 8 otherwise), restore r8 and return.
l2:
	load	(r26),r0
	addqt	4,r26
	load	(r26),r1
	addqt	4,r26
	load	(r26),r2
	addqt	4,r26
	load	(r26),r3
	addqt	4,r26
	load	(r26),r4
	addqt	4,r26
	load	(r26),r5
	addqt	4,r26
	load	(r26),r6
	addqt	4,r26
	load	(r26),r7
	addqt	4,r26
	load	(r26),r30
	addqt	4,r26
	cmpq	5,r8
	jr	cs,l3
	nop
	subqt	4,r26
l3:
	addqt	8,r26
	jump	(r27)
	move	r30,r8

# Multiplication: shift and add over the bits of the operand.
l10:
	moveq	0,r2
	moveq	0,r3
l11:
	btst	0,r0
	jr	z,l12
	nop
	add	r28,r2
	addc	r29,r3
l12:
	add	r28,r28
	addc	r29,r29
	move	r1,r30
	shlq	31,r30
	shrq	1,r0
	or	r30,r0
	shrq	1,r1
	move	r0,r30
	or	r1,r30
	jr	nz,l11
	nop
	move	r2,r28
	movei	#l2,r30
	jump	(r30)
	move	r3,r29

# Unsigned quotient and remainder: r28/r29 / r0/r1 -> quotient in r28/r29,
# remainder in r2/r3. Restoring division with a 65th bit for divisors of
# 2^63 and above. Called with the return address in r7; leaves r4 = 0.
l40:
	moveq	0,r2
	moveq	0,r3
	movei	#64,r6
	movei	#l41,r30
l41:
	add	r28,r28
	addc	r29,r29
	addc	r2,r2
	addc	r3,r3
	jr	cs,l43
	nop
	move	r2,r4
	move	r3,r5
	sub	r0,r4
	subc	r1,r5
	jr	cs,l44
	nop
	move	r4,r2
	move	r5,r3
	jr	t,l44
	bset	0,r28
l43:
	sub	r0,r2
	subc	r1,r3
	bset	0,r28
l44:
	subq	1,r6
	jump	nz,(r30)
	nop
	jump	(r7)
	moveq	0,r4

l20:
	movei	#l40,r6
	move	pc,r7
	jump	(r6)
	addqt	6,r7
	movei	#l2,r30
	jump	(r30)
	nop

l21:
	movei	#l40,r6
	move	pc,r7
	jump	(r6)
	addqt	6,r7
	move	r2,r28
	movei	#l2,r30
	jump	(r30)
	move	r3,r29

# Signed division: the magnitudes are divided; r5 (kept on the stack over
# the division, which uses r2..r7) is negative when the result must be
# negated (signs differ for the quotient, negative dividend for the
# remainder).
l22:
	move	r29,r5
	xor	r1,r5
	jr	t,l24
	nop
l23:
	move	r29,r5
l24:
	cmpq	0,r29
	jr	pl,l25
	nop
	not	r28
	not	r29
	addq	1,r28
	addc	r4,r29
l25:
	cmpq	0,r1
	jr	pl,l26
	nop
	not	r0
	not	r1
	addq	1,r0
	addc	r4,r1
l26:
	subqt	4,r26
	store	r5,(r26)
	movei	#l40,r6
	move	pc,r7
	jump	(r6)
	addqt	6,r7
	load	(r26),r5
	addqt	4,r26
	cmpq	0,r5
	jr	pl,l27
	nop
	not	r28
	not	r29
	addq	1,r28
	addc	r4,r29
	not	r2
	not	r3
	addq	1,r2
	addc	r4,r3
l27:
	cmpq	3,r8
	jr	z,l28
	nop
	move	r2,r28
	move	r3,r29
l28:
	movei	#l2,r30
	jump	(r30)
	nop

# Shifts by the count in r1, taken modulo 64, one bit at a time.
l30:
	moveq	31,r0
	shlq	1,r0
	addq	1,r0
	and	r0,r1
	jr	z,l37
	nop
l33:
	add	r28,r28
	addc	r29,r29
	subq	1,r1
	jr	nz,l33
	nop
l37:
	movei	#l2,r30
	jump	(r30)
	nop

l31:
	moveq	31,r0
	shlq	1,r0
	addq	1,r0
	and	r0,r1
	jr	z,l38
	nop
l35:
	move	r29,r30
	shlq	31,r30
	shrq	1,r28
	or	r30,r28
	subq	1,r1
	jr	nz,l35
	shrq	1,r29
l38:
	movei	#l2,r30
	jump	(r30)
	nop

l32:
	moveq	31,r0
	shlq	1,r0
	addq	1,r0
	and	r0,r1
	jr	z,l34
	nop
l36:
	move	r29,r30
	shlq	31,r30
	shrq	1,r28
	or	r30,r28
	subq	1,r1
	jr	nz,l36
	sharq	1,r29
l34:
	movei	#l2,r30
	jump	(r30)
	nop
