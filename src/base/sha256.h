// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SHA-256 (FIPS 180-4), to notice a backup whose bytes changed after it was written. A few dozen
// lines here spare the core a cryptography library for the sake of one digest.

#include <cstdint>
#include <span>
#include <string>

namespace kvn {

// The digest of `bytes` as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace kvn
