// The block-memory functions that g++ may call even in freestanding code.
// The whole program lives in one segment with DS = ES, so the string
// instructions reach every object directly.
#include <stddef.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    void* to = destination;
    asm volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    void* to = destination;
    asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return destination;
}

// Copies backwards when the destination overlaps the end of the source.
void* memmove(void* destination, const void* source, size_t count) {
    if (destination <= source || count == 0) {
        return memcpy(destination, source, count);
    }
    void* to = static_cast<char*>(destination) + count - 1;
    const void* from = static_cast<const char*>(source) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
    const unsigned char* left = static_cast<const unsigned char*>(a);
    const unsigned char* right = static_cast<const unsigned char*>(b);
    for (; count != 0; --count, ++left, ++right) {
        if (*left != *right) {
            return *left - *right;
        }
    }
    return 0;
}
}
