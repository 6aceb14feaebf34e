# Start-up code: sets up the two stacks, calls main and exits with its
# result. The register-save stack (r26) starts at the top of main memory;
# the frame stack (r25, locals and stack arguments) starts 128 KB below
# it. Both grow downwards.
	.text
	.global	__start
	.global	_main
	.global	_exit
__start:
	movei	#__ram_end,r26
	movei	#__ram_end-0x20000,r25
	moveq	0,r2
	movei	#l1,r3
	movei	#_main,r30
	move	pc,r27
	jump	(r30)
	addq	6,r27
	move	r0,r2
	movei	#_exit,r30
	move	pc,r27
	jump	(r30)
	addq	6,r27
l2:
	jr	t,l2
	nop

	.data
	.balign	4
# argv: an empty, null-terminated list (argc is 0).
l1:
	.4byte	0
