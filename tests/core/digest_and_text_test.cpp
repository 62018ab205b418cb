// SPDX-License-Identifier: GPL-3.0-or-later
// The SHA-256 that backups are checked with, and the escaping of text read from their files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.h"

namespace kvn {
namespace {

// Bytes (7i + 1) mod 256: lengths around the block and padding limits of 64 bytes, where an
// error in the padding shows. The digests are those of Python's hashlib for the same bytes.
TEST(Sha256, DigestsAroundTheBlockLimits) {
  const struct {
    std::size_t length;
    const char* digest;
  } cases[] = {
      {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {3, "ce562c676ea7aba9812f54db146b0096011bf3e423edfb0a6f8fb2b02674a801"},
      {55, "16fa57a0a3423a715d594516339f36189d6b5f93754a9714fef202616a9fabfe"},
      {56, "c37b44e5f1b18554b36966f4f8e08bfbf3164c4b6c10374d12d89850892073c5"},
      {63, "bbba992d2c85af960fb2987a1fd05e0aa82a3db3c740dd8982a9e273b75e36a3"},
      {64, "66bd4633ed6f71c4ecfa4763bf7ba1c8ec7612de9aa6c0578a7b675207c71e0b"},
      {65, "9f7dc47107b750a1f3d35db5d9547f24ef40da5b731b9540d4f43710a154f6c9"},
      {119, "a3ed307b730fa77c07531300c6e4a282330011d4d4caf6bb7b63ae05950f4b66"},
      {120, "8e3b15d9fea7472655aa069620b7f8c2e55ee1499f763200a7515fe826e99d20"},
      {1000000, "3e09ea0325eac97fc9e340fb7d60852b80c357fc45fb55557cd34a1ab2742492"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<std::uint8_t> bytes(c.length);
    for (std::size_t i = 0; i < c.length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    EXPECT_EQ(sha256Hex(bytes), c.digest);
  }
  const std::string abc = "abc";
  EXPECT_EQ(sha256Hex({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace kvn
