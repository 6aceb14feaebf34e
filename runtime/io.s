# Character output and program end over the simulator's host port:
# a long written to 0xFFFF00 prints its low byte, to 0xFFFF04 ends the run
# with that exit status, to 0xFFFF08 ends it as abort(). putchar and puts
# change only r0, r2 and r28. exit first calls __exit_hook when it is set
# (atexit in stdlib.c sets it; C calls it _exit_hook), once.
	.text
	.global	_putchar
_putchar:
	movei	#0xFFFF00,r28
	store	r2,(r28)
	move	r2,r0
	shlq	24,r0
	jump	(r27)
	shrq	24,r0

	.global	_puts
_puts:
	movei	#0xFFFF00,r28
l1:
	loadb	(r2),r0
	cmpq	0,r0
	jr	z,l2
	addqt	1,r2
	jr	t,l1
	store	r0,(r28)
l2:
	moveq	10,r0
	store	r0,(r28)
	moveq	0,r0
	jump	(r27)
	nop

	.global	_exit
	.global	__Exit
	.global	__exit_hook
_exit:
	movei	#__exit_hook,r28
	load	(r28),r30
	cmpq	0,r30
	jr	z,__Exit
	moveq	0,r0
	store	r0,(r28)
	subq	4,r26
	store	r2,(r26)
	move	pc,r27
	jump	(r30)
	addq	6,r27
	load	(r26),r2
	addq	4,r26
__Exit:
	movei	#0xFFFF04,r28
	store	r2,(r28)
l3:
	jr	t,l3
	nop

	.global	_abort
_abort:
	movei	#0xFFFF08,r28
	store	r28,(r28)
l4:
	jr	t,l4
	nop

	.data
	.balign	4
__exit_hook:
	.4byte	0
