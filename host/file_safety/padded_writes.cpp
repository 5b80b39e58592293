// Writes padded to whole blocks of the page cache (padded_writes.h).
#include "host/file_safety/padded_writes.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>

#include "host/file_safety/write_all.h"

namespace {

const char zeros[padded_block_bytes] = {};

// The bytes stored by a write that ends at `end`: the data's end, and the
// padding's as far as it went.
void note_stored(BlockPadding* padding, off_t end, off_t padded) {
    padding->data_end = std::max(padding->data_end, end);
    padding->padded_end = std::max({padding->padded_end, padding->data_end, padded});
}

}  // namespace

size_t write_padded(int descriptor, const void* data, size_t length, bool pad,
                    BlockPadding* padding) {
    const off_t position = lseek(descriptor, 0, SEEK_CUR);
    if (position < 0) {
        return write_all(descriptor, data, length);
    }
    const off_t end = position + static_cast<off_t>(length);
    const off_t block_end =
        (end + padded_block_bytes - 1) / padded_block_bytes * padded_block_bytes;
    size_t stored = 0;
    if (pad && position == padding->data_end && length > 0 && block_end > padding->padded_end &&
        block_end > end) {
        // The data first: zeros that do not fit take no room from them.
        const iovec parts[2] = {{const_cast<void*>(data), length},
                                {const_cast<char*>(zeros), static_cast<size_t>(block_end - end)}};
        const ssize_t put = pwritev(descriptor, parts, 2, position);
        if (put > 0) {
            stored = std::min(static_cast<size_t>(put), length);
            note_stored(padding, position + static_cast<off_t>(stored), position + put);
            lseek(descriptor, position + static_cast<off_t>(stored), SEEK_SET);
        }
        if (stored == length) {
            return length;
        }
    }
    // No padding, or the padded write fell short: the rest as ever, for its
    // own count and error.
    stored += write_all(descriptor, static_cast<const char*>(data) + stored, length - stored);
    note_stored(padding, position + static_cast<off_t>(stored), 0);
    return stored;
}

void padding_cut(BlockPadding* padding, off_t length) {
    padding->data_end = padding->padded_end = length;
}

size_t padding_readable(const BlockPadding& padding, off_t position, size_t count) {
    if (padding.padded_end <= padding.data_end ||
        position + static_cast<off_t>(count) <= padding.data_end) {
        return count;
    }
    return position >= padding.data_end ? 0 : static_cast<size_t>(padding.data_end - position);
}

bool padding_remove(int descriptor, BlockPadding* padding) {
    if (padding->padded_end <= padding->data_end) {
        return true;
    }
    if (ftruncate(descriptor, padding->data_end) != 0) {
        return false;
    }
    padding->padded_end = padding->data_end;
    return true;
}
