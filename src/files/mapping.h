// Applying a destination pattern to a found source path: "?" takes the
// source's character at its place, "*" the rest of its name or extension,
// and a pattern naming an existing directory receives the source's name.
#pragma once

#include <stddef.h>

constexpr size_t mapped_name_size = 64;
constexpr size_t probe_area_size = 128;

// The destination path for `source` under `pattern`, valid until the next
// call; nullptr when the pattern or the result would not fit its buffer.
// A running search (its record and the transfer address) is left as it was.
const char* map_destination_name(const char* pattern, const char* source);
