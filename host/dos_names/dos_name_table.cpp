// A folder's DOS names, packed (dos_name_table.h).
#include "host/dos_names/dos_name_table.h"

#include <string.h>

#include <algorithm>

namespace {

constexpr size_t first_slots = 64;
// "NAME8888.EXT": no longer host name is a DOS name.
constexpr size_t longest_dos_name = dos_base_size + 1 + dos_extension_size;

constexpr uint64_t each_byte = 0x0101010101010101u;
constexpr uint64_t high_bits = 0x8080808080808080u;

// dos_fold on each of the eight bytes of a word at once: 0x20 off each
// byte from 'a' to 'z' (one below 0x80 whose low seven bits, plus the
// distance from 'a' or from past 'z' to 0x80, reach 0x80).
uint64_t folded_word(uint64_t word) {
    const uint64_t low_bits = word & ~high_bits;
    const uint64_t from_a = low_bits + (0x80 - 'a') * each_byte;
    const uint64_t past_z = low_bits + (0x80 - 'z' - 1) * each_byte;
    const uint64_t letters = from_a & ~past_z & ~word & high_bits;
    return word - (letters >> 2);
}

template <typename Word>
Word load(const char* bytes) {
    Word word;
    memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

// Loads of a fixed size that may overlap: a copy of `length` bytes into the
// words would make every load of them wait for the copy's byte-wise stores.
void dos_name_words(const char* name, size_t length, uint64_t words[2]) {
    constexpr unsigned byte_bits = 8;
    words[0] = 0;
    words[1] = 0;
    if (length >= sizeof(uint64_t)) {
        words[0] = load<uint64_t>(name);
        const size_t rest = length - sizeof(uint64_t);
        if (rest > 0) {
            const uint64_t last = load<uint64_t>(name + length - sizeof(uint64_t));
            words[1] = last >> (byte_bits * (sizeof(uint64_t) - rest));
        }
    } else if (length >= sizeof(uint32_t)) {
        const uint64_t first = load<uint32_t>(name);
        const uint64_t last = load<uint32_t>(name + length - sizeof(uint32_t));
        const size_t rest = length - sizeof(uint32_t);
        words[0] = first | ((last >> (byte_bits * (sizeof(uint32_t) - rest))) << 32);
    } else if (length > 0) {
        words[0] = static_cast<uint64_t>(static_cast<unsigned char>(name[0])) |
                   static_cast<uint64_t>(static_cast<unsigned char>(name[length / 2]))
                       << (byte_bits * (length / 2)) |
                   static_cast<uint64_t>(static_cast<unsigned char>(name[length - 1]))
                       << (byte_bits * (length - 1));
    }
}

namespace {

// A hash of the name as DOS folds it, eight bytes at a time: a host name
// hashes as its canonical form does.
uint32_t folded_hash(const char* name, size_t length) {
    uint64_t words[2];  // room for the longest DOS name
    static_assert(sizeof words >= longest_dos_name, "a DOS name fits the words");
    dos_name_words(name, length, words);
    uint64_t hash = length;
    for (const uint64_t word : words) {
        hash = (hash ^ folded_word(word)) * 0x9E3779B97F4A7C15u;
        hash ^= hash >> 32;
    }
    return static_cast<uint32_t>(hash);
}

bool holds(const char* record, const char* host_name, size_t length) {
    return static_cast<unsigned char>(record[0]) == length &&
           memcmp(record + 1, host_name, length) == 0;
}

// Whether the record's host name folds to `canonical` byte for byte and is
// a DOS name (it always is when `canonical` is a valid canonical name).
bool folds_to(const char* record, const std::string& canonical) {
    const size_t length = canonical.size();
    if (static_cast<unsigned char>(record[0]) != length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (dos_fold(record[1 + i]) != canonical[i]) {
            return false;
        }
    }
    char form[dos_canonical_bytes];
    return dos_canonical_form(record + 1, length, false, form) == length;
}

}  // namespace

void DosNameTable::clear(size_t expected) {
    names_.assign(1, '\0');
    slots_.clear();
    used_ = 0;
    if (expected > 0) {
        make_slots(expected);
        names_.reserve(expected * (1 + longest_dos_name));
    }
}

// Empty slots for `names` names, at most half of them taken.
void DosNameTable::make_slots(size_t names) {
    size_t size = first_slots;
    while (size < names * 2) {
        size *= 2;
    }
    slots_.assign(size, empty);
}

// The first free slot from the hash's own on.
uint32_t DosNameTable::place(uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at] != empty && slots_[at] != removed) {
        at = (at + 1) & mask;
    }
    return static_cast<uint32_t>(at);
}

void DosNameTable::grow() {
    std::vector<uint32_t> old;
    old.swap(slots_);
    const size_t live = static_cast<size_t>(std::count_if(
        old.begin(), old.end(), [](uint32_t slot) { return slot != empty && slot != removed; }));
    make_slots(live * 2);
    used_ = 0;
    for (const uint32_t slot : old) {
        if (slot != empty && slot != removed) {
            const char* record = names_.data() + slot;
            const size_t length = static_cast<unsigned char>(record[0]);
            slots_[place(folded_hash(record + 1, length))] = slot;
            ++used_;
        }
    }
}

void DosNameTable::add(const char* host_name, size_t length) {
    if (length == 0 || length > longest_dos_name) {
        return;  // no DOS name
    }
    if ((used_ + 1) * 2 > slots_.size()) {
        grow();
    }
    const uint32_t hash = folded_hash(host_name, length);
    const size_t mask = slots_.size() - 1;
    size_t free_slot = slots_.size();
    for (size_t at = hash & mask; slots_[at] != empty; at = (at + 1) & mask) {
        if (slots_[at] == removed) {
            free_slot = std::min(free_slot, at);
        } else if (holds(names_.data() + slots_[at], host_name, length)) {
            return;  // there already
        }
    }
    const size_t at = free_slot < slots_.size() ? free_slot : place(hash);
    if (slots_[at] == empty) {
        ++used_;
    }
    slots_[at] = static_cast<uint32_t>(names_.size());
    names_ += static_cast<char>(length);
    names_.append(host_name, length);
}

void DosNameTable::remove(const char* host_name, size_t length) {
    if (slots_.empty() || length == 0 || length > longest_dos_name) {
        return;
    }
    const size_t mask = slots_.size() - 1;
    for (size_t at = folded_hash(host_name, length) & mask; slots_[at] != empty;
         at = (at + 1) & mask) {
        if (slots_[at] != removed && holds(names_.data() + slots_[at], host_name, length)) {
            slots_[at] = removed;
            return;
        }
    }
}

template <typename Visit>
void DosNameTable::each_holder(const std::string& canonical, Visit visit) const {
    if (slots_.empty()) {
        return;
    }
    const size_t mask = slots_.size() - 1;
    for (size_t at = folded_hash(canonical.data(), canonical.size()) & mask; slots_[at] != empty;
         at = (at + 1) & mask) {
        if (slots_[at] != removed && folds_to(names_.data() + slots_[at], canonical)) {
            visit(names_.data() + slots_[at] + 1);
        }
    }
}

bool DosNameTable::find(const std::string& canonical, std::string* host_name) const {
    const size_t length = canonical.size();
    const char* smallest = nullptr;
    each_holder(canonical, [&](const char* name) {
        if (smallest == nullptr || memcmp(name, smallest, length) < 0) {
            smallest = name;
        }
    });
    if (smallest == nullptr) {
        return false;
    }
    host_name->assign(smallest, length);
    return true;
}

std::vector<std::string> DosNameTable::holders(const std::string& canonical) const {
    std::vector<std::string> names;
    each_holder(canonical, [&](const char* name) { names.emplace_back(name, canonical.size()); });
    std::sort(names.begin(), names.end());
    return names;
}
