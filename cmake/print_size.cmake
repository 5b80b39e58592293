# Prints the size of a linked .COM against the size target, and writes the
# same line to FILE.size (for `make bench`).
# Inputs: FILE, TARGET (the most bytes it may have).
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
set(line "${name}: ${size} bytes (target at most ${TARGET})")
file(WRITE ${FILE}.size "${line}\n")
message(STATUS "${line}")
