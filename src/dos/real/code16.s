# Assembled ahead of every DOS object (see cmake/dos.cmake): the code runs in
# real mode, so it is assembled as 16-bit code. Unlike the .code16gcc that
# g++ -m16 writes, .code16 makes near calls and returns 16-bit (3 and 1
# bytes, not 6 and 2): the image is one 64 KiB segment, so every return
# address fits in 16 bits. That is sound only while no function reads
# arguments from the stack, whose offsets assume a 32-bit return address;
# the link checks it (cmake/check_image.cmake).
	.code16
