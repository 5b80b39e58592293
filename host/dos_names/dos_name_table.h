// A folder's DOS names and the host names behind them, packed for folders of
// many thousands of files (dos_name_table.cpp): the host names in one
// buffer, found by an open-addressing table keyed by each name as DOS folds
// it. A host name folds to a valid canonical DOS name byte for byte only if
// it is a DOS name itself, so a lookup needs no 8.3 check, and adding a
// name makes none: the check is made for the names a call visits.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/dos_names/dos_names.h"

// A name of at most 16 bytes as two words in memory order, zeros after its
// end; the table hashes names through them.
void dos_name_words(const char* name, size_t length, uint64_t words[2]);

class DosNameTable {
  public:
    // Empty, with room for about `expected` names without growing.
    void clear(size_t expected = 0);
    // A host name of the folder (one that is no DOS name is kept unseen);
    // one already there is not added again.
    void add(const char* host_name, size_t length);
    void remove(const char* host_name, size_t length);
    // The host name DOS sees for the canonical DOS name (the byte-wise
    // smallest of those that fold to it), or false.
    bool find(const std::string& canonical, std::string* host_name) const;
    // Every host name that folds to `canonical`, sorted.
    std::vector<std::string> holders(const std::string& canonical) const;
    // Calls `visit(canonical, host_name)` for each host name that is a DOS
    // name, in no order.
    template <typename Visit>
    void each(Visit visit) const {
        for (const uint32_t slot : slots_) {
            if (slot != empty && slot != removed) {
                const char* record = names_.data() + slot;
                const size_t length = static_cast<unsigned char>(record[0]);
                char canonical[dos_canonical_bytes];
                if (dos_canonical_form(record + 1, length, false, canonical) == length) {
                    visit(std::string(canonical, length), std::string(record + 1, length));
                }
            }
        }
    }

  private:
    static constexpr uint32_t empty = 0;  // offset 0 holds no record
    static constexpr uint32_t removed = UINT32_MAX;
    void grow();
    void make_slots(size_t names);
    uint32_t place(uint32_t hash) const;
    // The host name that folds to `canonical` at each slot of its hash's
    // run, in turn: `visit(host_name)`.
    template <typename Visit>
    void each_holder(const std::string& canonical, Visit visit) const;
    // Records: the length, then the host name.
    std::string names_ = std::string(1, '\0');
    std::vector<uint32_t> slots_;  // record offsets, a power of two of them
    size_t used_ = 0;              // slots holding a record or a removal
};
