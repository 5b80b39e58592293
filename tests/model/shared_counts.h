// Counters that every process forked after their making adds to, the way
// the model check's workers bring back sums over all their runs.
#pragma once

#include <atomic>

class SharedCounts {
  public:
    // `size` counters, each 0; empty when the shared memory could not be had.
    explicit SharedCounts(int size);
    ~SharedCounts();
    SharedCounts(const SharedCounts&) = delete;
    SharedCounts& operator=(const SharedCounts&) = delete;

    bool usable() const { return counts_ != nullptr; }
    void add(int index, int amount);
    int operator[](int index) const;

  private:
    std::atomic<int>* counts_;
    int size_;
};
