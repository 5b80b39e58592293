// The DOS error codes that the host DOS and the names library give.
#pragma once

#include <stdint.h>

namespace host_error {

constexpr uint16_t invalid_function = 1;
constexpr uint16_t file_not_found = 2;
constexpr uint16_t path_not_found = 3;
constexpr uint16_t too_many_open_files = 4;
constexpr uint16_t access_denied = 5;
constexpr uint16_t invalid_handle = 6;
constexpr uint16_t insufficient_memory = 8;
constexpr uint16_t invalid_memory_block = 9;
constexpr uint16_t invalid_environment = 10;
constexpr uint16_t invalid_format = 11;
constexpr uint16_t invalid_access_code = 12;
constexpr uint16_t invalid_data = 13;
constexpr uint16_t invalid_drive = 15;
constexpr uint16_t no_more_files = 18;

}  // namespace host_error
