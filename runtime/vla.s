# Variable-length arrays live on the register-save stack (r26), below the
# saved registers of the function that declares them: the frame stack
# (r25) keeps its fixed layout, so locals and pushed arguments stay where
# the compiler put them. __oldvlasp returns r26, __allocvla(size in r2)
# lowers r26 by the size rounded up to 4 (the stack alignment) and returns
# the block's address, __resetvlasp(pointer in r2) restores r26, freeing
# every block given out since that pointer was read. They change only r0
# and r26. Code in local RAM calls the copies in vla_gpu.s and vla_dsp.s.
	.text
	.global	___oldvlasp
___oldvlasp:
	jump	(r27)
	move	r26,r0

	.global	___allocvla
___allocvla:
	move	r2,r0
	addq	3,r0
	shrq	2,r0
	shlq	2,r0
	sub	r0,r26
	jump	(r27)
	move	r26,r0

	.global	___resetvlasp
___resetvlasp:
	jump	(r27)
	move	r2,r26
