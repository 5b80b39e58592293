// Writes to a file written apart from its name (padded_writes.cpp), in whole
// blocks of the page cache. Linux keeps a file's cached pages in blocks of
// up to padded_block_bytes when writes fill them whole; a write that ends
// inside a block leaves it in small pieces, and DOS's writes of 65,520
// bytes end inside one every time, which costs a third more to write and
// sync. So a write that ends inside a block is followed by zeros to its
// end, in the same call, and the next write goes over them. The zeros are
// never data: reads stop at the data's end and the file is cut there before
// it goes to disk. Each write still stores its bytes in that call, so a
// write the disk cannot take comes back short at once, as without padding.
#pragma once

#include <stddef.h>
#include <sys/types.h>

constexpr off_t padded_block_bytes = off_t{64} << 10;

struct BlockPadding {
    off_t data_end = 0;    // the end of the bytes written
    off_t padded_end = 0;  // the end of the zeros written past them
};

// Writes `length` bytes of `data` at the descriptor's position, as
// write_all does (the position moves by the bytes stored; fewer than
// `length` only when a write failed, errno then saying why). A write at the
// data's end is padded to the end of its block, when `pad` allows.
size_t write_padded(int descriptor, const void* data, size_t length, bool pad,
                    BlockPadding* padding);

// The file was cut (or grown) to `length` bytes.
void padding_cut(BlockPadding* padding, off_t length);

// How many of `count` bytes from `position` on are data, not padding.
size_t padding_readable(const BlockPadding& padding, off_t position, size_t count);

// Cuts the zeros past the data off, before the file goes to disk. False
// when the cut failed.
bool padding_remove(int descriptor, BlockPadding* padding);
