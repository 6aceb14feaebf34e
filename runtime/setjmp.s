# setjmp and longjmp. setjmp(env in r2) stores every register a caller
# may rely on into env: r1 and r3..r27 (the callee-saved registers of any
# "volatile-gprs" setting, r14/r15 as frame bases, the frame stack r25,
# the register-save stack r26, which also holds the variable-length
# arrays, and the return address r27) and r29, then returns 0.
# longjmp(env in r2, value in r3) reloads them and returns from that
# setjmp call again with the value, or 1 when the value is 0. r0, r2,
# r28, r30 and r31 are scratch or reserved and not kept. env is 28 longs
# (jmp_buf in setjmp.h); the last is spare.
	.text
	.global	_setjmp
_setjmp:
	move	r2,r28
	store	r1,(r28)
	addqt	4,r28
	store	r3,(r28)
	addqt	4,r28
	store	r4,(r28)
	addqt	4,r28
	store	r5,(r28)
	addqt	4,r28
	store	r6,(r28)
	addqt	4,r28
	store	r7,(r28)
	addqt	4,r28
	store	r8,(r28)
	addqt	4,r28
	store	r9,(r28)
	addqt	4,r28
	store	r10,(r28)
	addqt	4,r28
	store	r11,(r28)
	addqt	4,r28
	store	r12,(r28)
	addqt	4,r28
	store	r13,(r28)
	addqt	4,r28
	store	r14,(r28)
	addqt	4,r28
	store	r15,(r28)
	addqt	4,r28
	store	r16,(r28)
	addqt	4,r28
	store	r17,(r28)
	addqt	4,r28
	store	r18,(r28)
	addqt	4,r28
	store	r19,(r28)
	addqt	4,r28
	store	r20,(r28)
	addqt	4,r28
	store	r21,(r28)
	addqt	4,r28
	store	r22,(r28)
	addqt	4,r28
	store	r23,(r28)
	addqt	4,r28
	store	r24,(r28)
	addqt	4,r28
	store	r25,(r28)
	addqt	4,r28
	store	r26,(r28)
	addqt	4,r28
	store	r27,(r28)
	addqt	4,r28
	store	r29,(r28)
	moveq	0,r0
	jump	(r27)
	nop

	.global	_longjmp
_longjmp:
	move	r3,r0
	cmpq	0,r0
	jr	nz,l1
	nop
	moveq	1,r0
l1:
	move	r2,r28
	load	(r28),r1
	addqt	4,r28
	load	(r28),r3
	addqt	4,r28
	load	(r28),r4
	addqt	4,r28
	load	(r28),r5
	addqt	4,r28
	load	(r28),r6
	addqt	4,r28
	load	(r28),r7
	addqt	4,r28
	load	(r28),r8
	addqt	4,r28
	load	(r28),r9
	addqt	4,r28
	load	(r28),r10
	addqt	4,r28
	load	(r28),r11
	addqt	4,r28
	load	(r28),r12
	addqt	4,r28
	load	(r28),r13
	addqt	4,r28
	load	(r28),r14
	addqt	4,r28
	load	(r28),r15
	addqt	4,r28
	load	(r28),r16
	addqt	4,r28
	load	(r28),r17
	addqt	4,r28
	load	(r28),r18
	addqt	4,r28
	load	(r28),r19
	addqt	4,r28
	load	(r28),r20
	addqt	4,r28
	load	(r28),r21
	addqt	4,r28
	load	(r28),r22
	addqt	4,r28
	load	(r28),r23
	addqt	4,r28
	load	(r28),r24
	addqt	4,r28
	load	(r28),r25
	addqt	4,r28
	load	(r28),r26
	addqt	4,r28
	load	(r28),r27
	addqt	4,r28
	load	(r28),r29
	jump	(r27)
	nop
