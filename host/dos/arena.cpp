// Conventional memory as a DOS arena: a chain of memory control blocks (MCBs)
// kept in the arena's own bytes, each a paragraph in front of its block:
// signature 'M' (or 'Z' for the last), owner (0 when free), size.
#include "host/dos/arena.h"

#include <stdlib.h>

#include <memory>
#include <new>

#include "host/dos/controls.h"
#include "host/dos/environment_block.h"

namespace {

constexpr uint32_t paragraph = 16;
constexpr uint16_t conventional_top = 0xA000;  // 640 KiB
constexpr uint32_t default_arena_paragraphs = conventional_top - arena_first_segment;
constexpr uint32_t highest_arena_paragraphs = 0x10000 - arena_first_segment;
constexpr uint8_t signature_middle = 'M';
constexpr uint8_t signature_last = 'Z';
constexpr uint16_t owner_free = 0;
constexpr uint16_t psp_size_paragraphs = 0x10;

uint32_t arena_paragraphs = default_arena_paragraphs;
// Its bytes from calloc, which takes a block this large from the system
// already zero, without writing it: the pages a run never uses cost nothing.
struct FreeBytes {
    void operator()(uint8_t* bytes) const { free(bytes); }
};
std::unique_ptr<uint8_t[], FreeBytes> arena;
uint16_t psp_segment = 0;

uint8_t* at(uint16_t segment, uint16_t offset) {
    return &arena[(static_cast<uint32_t>(segment) - arena_first_segment) * paragraph + offset];
}

void put_word(uint16_t segment, uint16_t offset, uint16_t value) {
    at(segment, offset)[0] = static_cast<uint8_t>(value);
    at(segment, offset)[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t get_word(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(at(segment, offset)[0] | at(segment, offset)[1] << 8);
}

// --- One memory control block, by its segment ---
uint8_t signature(uint16_t mcb) {
    return *at(mcb, 0);
}
uint16_t owner(uint16_t mcb) {
    return get_word(mcb, 1);
}
uint16_t block_size(uint16_t mcb) {
    return get_word(mcb, 3);
}
void write_mcb(uint16_t mcb, uint8_t kind, uint16_t block_owner, uint16_t size) {
    *at(mcb, 0) = kind;
    put_word(mcb, 1, block_owner);
    put_word(mcb, 3, size);
}
uint32_t after(uint16_t mcb) {
    return static_cast<uint32_t>(mcb) + 1 + block_size(mcb);
}
uint32_t arena_end() {
    return arena_first_segment + arena_paragraphs;
}

void ensure_arena() {
    if (arena == nullptr) {
        host_layout_arena(host_environment_block());
    }
}

// The chain is sound when every block has a signature and the blocks tile
// the arena up to a last one.
bool chain_sound() {
    uint32_t mcb = arena_first_segment;
    for (;;) {
        if (mcb >= arena_end()) {
            return false;
        }
        const uint8_t kind = signature(static_cast<uint16_t>(mcb));
        if (kind != signature_middle && kind != signature_last) {
            return false;
        }
        const uint32_t next = after(static_cast<uint16_t>(mcb));
        if (next > arena_end()) {
            return false;
        }
        if (kind == signature_last) {
            return true;
        }
        mcb = next;
    }
}

// Joins each run of free blocks into one, as DOS does while it walks.
void join_free_blocks() {
    uint16_t mcb = arena_first_segment;
    while (signature(mcb) != signature_last) {
        const uint16_t next = static_cast<uint16_t>(after(mcb));
        if (owner(mcb) == owner_free && owner(next) == owner_free) {
            write_mcb(mcb, signature(next), owner_free,
                      static_cast<uint16_t>(block_size(mcb) + 1 + block_size(next)));
        } else {
            mcb = next;
        }
    }
}

bool is_block(uint16_t segment) {
    for (uint16_t mcb = arena_first_segment;; mcb = static_cast<uint16_t>(after(mcb))) {
        if (mcb + 1 == segment) {
            return true;
        }
        if (signature(mcb) == signature_last) {
            return false;
        }
    }
}

// Cuts the block at `mcb` to `size` paragraphs when it is larger; the rest
// becomes a free block of its own.
void split(uint16_t mcb, uint16_t size) {
    const uint16_t old_size = block_size(mcb);
    if (old_size <= size) {
        return;
    }
    const uint16_t rest = static_cast<uint16_t>(mcb + 1 + size);
    write_mcb(rest, signature(mcb), owner_free, static_cast<uint16_t>(old_size - size - 1));
    write_mcb(mcb, signature_middle, owner(mcb), size);
}

uint16_t largest_free() {
    uint16_t largest = 0;
    for (uint16_t mcb = arena_first_segment;; mcb = static_cast<uint16_t>(after(mcb))) {
        if (owner(mcb) == owner_free && block_size(mcb) > largest) {
            largest = block_size(mcb);
        }
        if (signature(mcb) == signature_last) {
            return largest;
        }
    }
}

DosResult failure(uint16_t code) {
    return {true, code};
}

// The chain as a call finds it: laid out, sound, its free blocks joined.
bool arena_usable(DosResult* result) {
    ensure_arena();
    if (!chain_sound()) {
        *result = failure(dos_error::blocks_destroyed);
        return false;
    }
    join_free_blocks();
    return true;
}

// The same, for a call on the block at `segment`, which must be one.
bool block_usable(uint16_t segment, DosResult* result) {
    if (!arena_usable(result)) {
        return false;
    }
    if (!is_block(segment)) {
        *result = failure(dos_error::invalid_memory_block);
        return false;
    }
    return true;
}

void write_psp(uint16_t psp, uint16_t environment_segment) {
    *at(psp, 0) = 0xCD;  // INT 20h, the old way out
    *at(psp, 1) = 0x20;
    put_word(psp, 2, static_cast<uint16_t>(arena_end()));
    put_word(psp, psp_environment_offset, environment_segment);
    for (const uint16_t fcb : {0x5C, 0x6C}) {
        for (uint16_t i = 1; i <= fcb_name_size + fcb_extension_size; ++i) {
            *at(psp, static_cast<uint16_t>(fcb + i)) = ' ';
        }
    }
    *at(psp, 0x81) = '\r';  // an empty command tail
}

}  // namespace

void host_layout_arena(const std::string& environment) {
    const uint32_t environment_paragraphs = (environment.size() + paragraph - 1) / paragraph;
    // The environment, two MCBs and the PSP always fit.
    const uint32_t smallest = environment_paragraphs + 2 + psp_size_paragraphs;
    if (arena_paragraphs < smallest) {
        arena_paragraphs = smallest;
    }
    arena.reset(static_cast<uint8_t*>(calloc(arena_paragraphs, paragraph)));
    if (arena == nullptr) {
        throw std::bad_alloc();
    }
    const uint16_t environment_mcb = arena_first_segment;
    const uint16_t program_mcb =
        static_cast<uint16_t>(environment_mcb + 1 + environment_paragraphs);
    psp_segment = static_cast<uint16_t>(program_mcb + 1);
    write_mcb(environment_mcb, signature_middle, psp_segment,
              static_cast<uint16_t>(environment_paragraphs));
    for (size_t i = 0; i < environment.size(); ++i) {
        arena[paragraph + i] = static_cast<uint8_t>(environment[i]);
    }
    write_mcb(program_mcb, signature_last, psp_segment,
              static_cast<uint16_t>(arena_end() - psp_segment));
    write_psp(psp_segment, static_cast<uint16_t>(environment_mcb + 1));
}

void host_set_arena_paragraphs(uint32_t paragraphs) {
    arena_paragraphs =
        paragraphs < highest_arena_paragraphs ? paragraphs : highest_arena_paragraphs;
    host_layout_arena(host_environment_block());
}

uint16_t host_program_block_paragraphs() {
    ensure_arena();
    return block_size(static_cast<uint16_t>(psp_segment - 1));
}

uint16_t host_largest_free_block() {
    DosResult unsound;
    return arena_usable(&unsound) ? largest_free() : 0;
}

uint8_t* host_far_address(uint16_t segment, uint16_t offset, uint32_t length) {
    ensure_arena();
    const uint32_t start = static_cast<uint32_t>(segment) * paragraph + offset;
    const uint32_t first = arena_first_segment * paragraph;
    const uint32_t end = arena_end() * paragraph;
    if (start < first || start > end || length > end - start) {
        return nullptr;
    }
    return &arena[start - first];
}

DosResult host_arena_allocate(uint16_t paragraphs, uint16_t* largest) {
    DosResult result;
    if (!arena_usable(&result)) {
        return result;
    }
    // First fit, as DOS allocates by default.
    for (uint16_t mcb = arena_first_segment;; mcb = static_cast<uint16_t>(after(mcb))) {
        if (owner(mcb) == owner_free && block_size(mcb) >= paragraphs) {
            split(mcb, paragraphs);
            write_mcb(mcb, signature(mcb), psp_segment, block_size(mcb));
            return {false, static_cast<uint16_t>(mcb + 1)};
        }
        if (signature(mcb) == signature_last) {
            break;
        }
    }
    *largest = largest_free();
    return failure(dos_error::insufficient_memory);
}

DosResult host_arena_release(uint16_t segment) {
    DosResult result;
    if (!block_usable(segment, &result)) {
        return result;
    }
    const uint16_t mcb = static_cast<uint16_t>(segment - 1);
    write_mcb(mcb, signature(mcb), owner_free, block_size(mcb));
    return {false, 0};
}

DosResult host_arena_resize(uint16_t segment, uint16_t paragraphs) {
    DosResult result;
    if (!block_usable(segment, &result)) {
        return result;
    }
    const uint16_t mcb = static_cast<uint16_t>(segment - 1);
    // The free block after this one (already joined into one) is taken in
    // first; DOS leaves a block it cannot grow enough as large as it can.
    if (signature(mcb) != signature_last) {
        const uint16_t next = static_cast<uint16_t>(after(mcb));
        if (owner(next) == owner_free && paragraphs > block_size(mcb)) {
            write_mcb(mcb, signature(next), owner(mcb),
                      static_cast<uint16_t>(block_size(mcb) + 1 + block_size(next)));
        }
    }
    if (paragraphs > block_size(mcb)) {
        return failure(dos_error::insufficient_memory);
    }
    split(mcb, paragraphs);
    join_free_blocks();
    return {false, 0};
}

uint16_t host_arena_psp_segment() {
    ensure_arena();
    return psp_segment;
}
