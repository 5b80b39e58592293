// The DOS memory arena: the program's block, allocate, release and resize
// with DOS's results, and far addresses.
#include <gtest/gtest.h>

#include "dos/dos.h"
#include "host/dos/controls.h"
#include "host/internal_units.h"

namespace {

constexpr uint16_t arena_paragraphs = 0x1000;
const uint16_t kept_paragraphs =
    program_image_paragraphs + paragraphs_past_stack;  // as start-up keeps

// Each test sets a fixed short environment and an arena of known size before it reads the PSP
// segment, so block positions do not depend on the host's own environment.
class Arena : public testing::Test {
  protected:
    void SetUp() override {
        host_clear_faults();
        host_set_environment({"PATH=", "COMSPEC=Z:\\COMMAND.COM"});
        host_set_arena_paragraphs(arena_paragraphs);
        psp = program_segment();
        top = static_cast<uint16_t>(arena_first_segment + arena_paragraphs);
    }
    // A planned fault that a test did not use up must not strike a later test.
    void TearDown() override { host_clear_faults(); }

    // Start-up's shrink: the program keeps its image and stack.
    void shrink() {
        // Equals kept_paragraphs, since the stack segment lies program_image_paragraphs above the
        // PSP.
        const uint16_t size = static_cast<uint16_t>(stack_segment() - psp + paragraphs_past_stack);
        ASSERT_FALSE(dos_resize_memory(psp, size).failed);
    }

    // The top is the first segment past the arena, so sizes come from plain subtraction.
    uint16_t psp = 0, top = 0;
};

TEST_F(Arena, ProgramStartsWithAllMemoryAndShrinks) {
    EXPECT_EQ(stack_segment(), psp + program_image_paragraphs);
    EXPECT_EQ(psp + host_program_block_paragraphs(), top);
    // The word at offset 2 of the PSP tells a program where its memory ends.
    EXPECT_EQ(far_read_word(psp, 2), top);
    // Starts at a value that cannot be the answer, so the 0 checked below must have been stored by
    // the failed call.
    uint16_t largest = 0xFFFF;
    DosResult result = dos_allocate_memory(1, &largest);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.value, dos_error::insufficient_memory);
    EXPECT_EQ(largest, 0);

    shrink();
    EXPECT_EQ(host_program_block_paragraphs(), kept_paragraphs);
    // The rest is one free block behind its own control block.
    EXPECT_EQ(host_largest_free_block(), top - (psp + kept_paragraphs) - 1);
}

// Every block has a control block of one paragraph in front of it, so 0x100 paragraphs use up
// 0x101. That is why the second block starts 0x101 after the first and why two allocations take 2
// * 0x101 from the free memory.
TEST_F(Arena, AllocateAndReleaseGiveDosResults) {
    shrink();
    const uint16_t free_paragraphs = host_largest_free_block();
    uint16_t largest = 0;

    DosResult first = dos_allocate_memory(0x100, &largest);
    ASSERT_FALSE(first.failed);
    EXPECT_EQ(first.value, psp + kept_paragraphs + 1);  // first fit, right after the program
    DosResult second = dos_allocate_memory(0x100, &largest);
    ASSERT_FALSE(second.failed);
    EXPECT_EQ(second.value, first.value + 0x101);

    DosResult too_big = dos_allocate_memory(0xFFFF, &largest);
    EXPECT_TRUE(too_big.failed);
    EXPECT_EQ(too_big.value, dos_error::insufficient_memory);
    EXPECT_EQ(largest, free_paragraphs - 2 * 0x101);
    // The size reported by the failed call can be allocated exactly, and then nothing is left.
    EXPECT_FALSE(dos_allocate_memory(largest, &largest).failed);
    EXPECT_EQ(host_largest_free_block(), 0);

    // Only the segment that an allocation returned names a block; 0 and a segment inside a block
    // both give 9.
    for (const uint16_t bad : {uint16_t(0), uint16_t(first.value + 1)}) {
        SCOPED_TRACE(bad);
        const DosResult result = dos_release_memory(bad);
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(result.value, 9);
    }
    // The block behind these two stays allocated, so the joined pair is the largest free one. It
    // gains the paragraph of the second control block: 0x201 in all.
    EXPECT_FALSE(dos_release_memory(first.value).failed);
    EXPECT_FALSE(dos_release_memory(second.value).failed);
    // The two freed neighbours join into one block again.
    EXPECT_EQ(host_largest_free_block(), 0x100 + 1 + 0x100);
}

// The call fails and still changes the block. Growing over the free block also takes in its
// control block, which is the extra 1 in the expected size.
TEST_F(Arena, ResizeGrowsAsFarAsItCan) {
    shrink();
    const uint16_t free_paragraphs = host_largest_free_block();
    const DosResult result = dos_resize_memory(psp, 0xFFFF);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.value, dos_error::insufficient_memory);
    // As DOS 2.1 and later do, the block was made as large as possible.
    EXPECT_EQ(host_program_block_paragraphs(), kept_paragraphs + 1 + free_paragraphs);

    const DosResult not_a_block = dos_resize_memory(static_cast<uint16_t>(psp + 1), 1);
    EXPECT_TRUE(not_a_block.failed);
    EXPECT_EQ(not_a_block.value, 9);
}

TEST_F(Arena, DestroyedControlBlocksAndPlannedFaults) {
    shrink();
    uint16_t largest = 0;
    // The fault strikes one call only: the next allocation succeeds.
    host_fail_call(HostCall::Allocate, 1, dos_error::insufficient_memory);
    DosResult refused = dos_allocate_memory(0x0FFF, &largest);
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(largest, host_largest_free_block());  // the real largest block
    EXPECT_FALSE(dos_allocate_memory(0x10, &largest).failed);

    const DosResult block = dos_allocate_memory(0x10, &largest);
    ASSERT_FALSE(block.failed);
    *host_far_address(static_cast<uint16_t>(block.value - 1), 0, 1) = 'X';
    // The overwritten byte is the signature at the start of the control block. With the chain
    // broken, each call gives 7, even the resize of the program's block, whose own control block
    // is intact.
    for (const DosResult result : {dos_allocate_memory(1, &largest),
                                   dos_release_memory(block.value), dos_resize_memory(psp, 0x10)}) {
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(result.value, 7);
    }
}

// The whole range must lie inside, not just its start: the last byte of the arena is at top - 1,
// offset 15, so one byte there is accepted and two are not. A far read outside gives 0.
TEST_F(Arena, FarAddressesStayInsideTheArena) {
    EXPECT_NE(host_far_address(static_cast<uint16_t>(top - 1), 15, 1), nullptr);
    EXPECT_EQ(host_far_address(static_cast<uint16_t>(top - 1), 15, 2), nullptr);
    EXPECT_EQ(host_far_address(psp, 0, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(host_far_address(static_cast<uint16_t>(arena_first_segment - 1), 15, 1), nullptr);
    EXPECT_EQ(far_read_byte(0xFFFF, 0xFFFF), 0);

    // A near object gets a far pointer in the program's segment, and asking again gives the same
    // offset. Only that exact pair leads back to the object; an offset or segment one higher gives
    // null, so far pointers made this way cannot be moved along by arithmetic.
    static char object_a[4], object_b[4];
    const FarPointer a = near_to_far(object_a);
    const FarPointer b = near_to_far(object_b);
    EXPECT_EQ(a.segment, psp);
    EXPECT_EQ(host_near_address(a), object_a);
    EXPECT_EQ(host_near_address(b), object_b);
    EXPECT_EQ(near_to_far(object_a).offset, a.offset);
    EXPECT_EQ(host_near_address(FarPointer{static_cast<uint16_t>(a.offset + 1), a.segment}),
              nullptr);
    EXPECT_EQ(host_near_address(FarPointer{a.offset, static_cast<uint16_t>(psp + 1)}), nullptr);
}

}  // namespace
