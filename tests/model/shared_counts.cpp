/*
 * Keeps an array of atomic ints in an anonymous shared mapping, so that what forked children add
 * shows in the parent.
 */
#include "model/shared_counts.h"

#include <sys/mman.h>

#include <new>

// Atomics in memory two processes share work only when they take no lock.
static_assert(std::atomic<int>::is_always_lock_free);

SharedCounts::SharedCounts(int size) : counts_(nullptr), size_(size) {
    void* memory = mmap(nullptr, sizeof(std::atomic<int>) * static_cast<size_t>(size),
                        PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        // counts_ stays null here, and add and operator[] do not test for it: usable() must be
        // asked first.
        size_ = 0;
        return;
    }
    counts_ = static_cast<std::atomic<int>*>(memory);
    for (int i = 0; i < size_; ++i) {
        new (&counts_[i]) std::atomic<int>(0);
    }
}

SharedCounts::~SharedCounts() {
    if (counts_ != nullptr) {
        munmap(counts_, sizeof(std::atomic<int>) * static_cast<size_t>(size_));
    }
}

void SharedCounts::add(int index, int amount) {
    // Relaxed order still loses no addition, but a sum is final only once the adding processes are
    // done.
    counts_[index].fetch_add(amount, std::memory_order_relaxed);
}

int SharedCounts::operator[](int index) const {
    return counts_[index].load(std::memory_order_relaxed);
}
