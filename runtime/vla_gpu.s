# The variable-length-array routines for code in GPU local RAM (the
# "gpu" variants), so that such code need not run from main memory to
# call them. Same contract as vla.s: the blocks live on the register-save
# stack (r26); __oldvlaspgpu returns r26, __allocvlagpu (size in r2)
# lowers r26 by the size rounded up to 4, the stack alignment, and returns
# the block's address, __resetvlaspgpu (pointer in r2) restores r26.
# They change only r0 and r26.
	.section	".gpu","acrwx"

	.global	___oldvlaspgpu
___oldvlaspgpu:
	jump	(r27)
	move	r26,r0

	.global	___allocvlagpu
___allocvlagpu:
	move	r2,r0
	addq	3,r0
	shrq	2,r0
	shlq	2,r0
	sub	r0,r26
	jump	(r27)
	move	r26,r0

	.global	___resetvlaspgpu
___resetvlaspgpu:
	jump	(r27)
	move	r2,r26
