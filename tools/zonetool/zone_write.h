// Writing zone files: the bytes of a zone, and a write that never leaves a half file.
#pragma once

#include "zone.h"

#include <cstdint>
#include <string>
#include <vector>

// The signature, then the seven chunks in the order P, T, V, E, F, W, O, every count
// and field as the file defines them; the 'P' chunk's reserved word is written as 0.
std::vector<uint8_t> zone_bytes(const Zone& zone);

// Writes bytes to path through the safe replacing writer. On failure the old file is
// untouched, *error says why ("cannot write PATH: reason") and false is returned.
bool write_file_safely(const std::string& path, const std::vector<uint8_t>& bytes,
                       std::string* error);
