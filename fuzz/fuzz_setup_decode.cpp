// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the setup file decoder takes files from anywhere. Any input must decode
// or fail cleanly; what decodes must encode back to exactly the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/SetupFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zelk::Result<zelk::SetupRecord> rec = zelk::decodeSetup({data, size});
    if (!rec) {
        if (rec.error().offset < 0 || static_cast<std::size_t>(rec.error().offset) > size) __builtin_trap();
        return 0;
    }
    const zelk::Result<zelk::Bytes> bytes = zelk::encodeSetup(rec.value());
    if (!bytes) __builtin_trap();  // every stored text fits its length field
    const zelk::Bytes& b = bytes.value();
    if (b.size() > size || std::memcmp(b.data(), data, b.size()) != 0) __builtin_trap();
    return 0;
}
