# Assembled ahead of every DOS object (see cmake/dos.cmake): the code runs in
# real mode, so it is assembled as 16-bit code. Unlike the .code16gcc that
# g++ -m16 writes, .code16 makes near calls and returns 16-bit (3 and 1
# bytes, not 6 and 2): the image is one 64 KiB segment, so every return
# address fits in 16 bits. That is sound only while nothing reads the stack
# past a return address as if it were four bytes, and nothing pushes or
# pops one of four: no arguments on the stack (three registers of them at
# most; nothing variadic), no frame pointer (VLAs, alloca: leave), no call
# through a function pointer (g++ calls through a 32-bit register). The
# build refuses each: -Werror=vla, cmake/check_arguments.cmake (the link's
# record of every function and call) and cmake/check_image.cmake (the
# linked instructions); tests/dos_link/ shows each refusal.
	.code16
