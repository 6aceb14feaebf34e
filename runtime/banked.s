# Calls into a local-memory bank. The simulator keeps every bank resident
# (all bank sections of a core share its local RAM), so switching a bank
# is a plain jump: the callee's address is in r9, the bank number in r28,
# the return address already in r27.
	.text
	.global	___gpucallbanked
___gpucallbanked:
	jump	(r9)
	nop

	.global	___dspcallbanked
___dspcallbanked:
	jump	(r9)
	nop
