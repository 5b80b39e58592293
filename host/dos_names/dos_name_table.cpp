// A folder's DOS names, packed (dos_name_table.h).
#include "host/dos_names/dos_name_table.h"

#include <string.h>

#include <algorithm>

#include "host/dos_names/dos_names.h"

namespace {

constexpr size_t first_slots = 64;

uint32_t hash_of(const char* canonical, size_t length) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (size_t i = 0; i < length; ++i) {
        hash = (hash ^ static_cast<unsigned char>(canonical[i])) * 16777619u;
    }
    return hash;
}

bool has_canonical(const char* record, const char* canonical, size_t length) {
    return static_cast<unsigned char>(record[0]) == length &&
           memcmp(record + 1, canonical, length) == 0;
}

}  // namespace

void DosNameTable::clear(size_t expected) {
    names_.assign(1, '\0');
    slots_.clear();
    used_ = 0;
    if (expected > 0) {
        make_slots(expected);
        names_.reserve(expected * (1 + 2 * dos_canonical_bytes));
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
            slots_[place(hash_of(record + 1, length))] = slot;
            ++used_;
        }
    }
}

void DosNameTable::add(const char* host_name, size_t length) {
    char canonical[dos_canonical_bytes];
    if (dos_canonical_form(host_name, length, false, canonical) != length) {
        return;  // no DOS name (a DOS name's canonical form is as long)
    }
    if ((used_ + 1) * 2 > slots_.size()) {
        grow();
    }
    const uint32_t hash = hash_of(canonical, length);
    const size_t mask = slots_.size() - 1;
    size_t free_slot = slots_.size();
    for (size_t at = hash & mask; slots_[at] != empty; at = (at + 1) & mask) {
        if (slots_[at] == removed) {
            free_slot = std::min(free_slot, at);
            continue;
        }
        const char* record = names_.data() + slots_[at];
        if (has_canonical(record, canonical, length) &&
            memcmp(record + 1 + length, host_name, length) == 0) {
            return;  // there already
        }
    }
    const size_t at = free_slot < slots_.size() ? free_slot : place(hash);
    if (slots_[at] == empty) {
        ++used_;
    }
    slots_[at] = static_cast<uint32_t>(names_.size());
    names_ += static_cast<char>(length);
    names_.append(canonical, length);
    names_.append(host_name, length);
}

void DosNameTable::remove(const char* host_name, size_t length) {
    char canonical[dos_canonical_bytes];
    if (slots_.empty() || dos_canonical_form(host_name, length, false, canonical) != length) {
        return;
    }
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash_of(canonical, length) & mask; slots_[at] != empty; at = (at + 1) & mask) {
        if (slots_[at] == removed) {
            continue;
        }
        const char* record = names_.data() + slots_[at];
        if (has_canonical(record, canonical, length) &&
            memcmp(record + 1 + length, host_name, length) == 0) {
            slots_[at] = removed;
            return;
        }
    }
}

bool DosNameTable::find(const std::string& canonical, std::string* host_name) const {
    if (slots_.empty()) {
        return false;
    }
    const size_t length = canonical.size();
    const size_t mask = slots_.size() - 1;
    const char* smallest = nullptr;
    for (size_t at = hash_of(canonical.data(), length) & mask; slots_[at] != empty;
         at = (at + 1) & mask) {
        if (slots_[at] == removed) {
            continue;
        }
        const char* record = names_.data() + slots_[at];
        if (has_canonical(record, canonical.data(), length) &&
            (smallest == nullptr || memcmp(record + 1 + length, smallest, length) < 0)) {
            smallest = record + 1 + length;
        }
    }
    if (smallest == nullptr) {
        return false;
    }
    host_name->assign(smallest, length);
    return true;
}

std::vector<std::string> DosNameTable::holders(const std::string& canonical) const {
    std::vector<std::string> names;
    if (slots_.empty()) {
        return names;
    }
    const size_t length = canonical.size();
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash_of(canonical.data(), length) & mask; slots_[at] != empty;
         at = (at + 1) & mask) {
        const char* record = slots_[at] == removed ? nullptr : names_.data() + slots_[at];
        if (record != nullptr && has_canonical(record, canonical.data(), length)) {
            names.emplace_back(record + 1 + length, length);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}
