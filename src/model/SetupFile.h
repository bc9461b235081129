// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The setup file (.stp): the raw SetupRecord, little-endian, field by field in declaration order,
// no header. Texts are Windows-1252 in the file, UTF-8 in memory.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/Result.h"
#include "model/SetupRecord.h"

namespace zelk {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kMaxTextBytes = 65535;        // a text's 2-byte length
inline constexpr std::size_t kPanelRecFixedSize = 995;     // a PanelRecord without its comment bytes
inline constexpr std::size_t kEmptySetupFileSize = 14412;  // every text empty
// Every text at its longest: 9 x 65 comments and the Copy Board text.
inline constexpr std::size_t kMaxSetupFileSize =
    kEmptySetupFileSize + (kPanelCount * kPanelEntries + 1) * kMaxTextBytes;

// Fails only when a text is longer than 65535 bytes after conversion; the error names the
// text. Nothing is ever cut.
Result<Bytes> encodeSetup(const SetupRecord& rec);

// Decodes a whole record into a fresh SetupRecord. Fails, saying what and at which byte offset
// (Error::offset), when the data ends inside a field, when a text runs past the end, or when
// the Panels bounds header is not 1 dimension of 9 entries from 0. Bytes after the record
// are ignored. Values are taken exactly as stored, unchecked.
Result<SetupRecord> decodeSetup(std::span<const std::uint8_t> bytes);

// Encodes and replaces the file at `path` atomically (a temporary file in the same folder,
// renamed over it): a failed write leaves an existing file as it was.
Status writeSetupFile(const std::string& path, const SetupRecord& rec);

// Reads and decodes the file at `path`: the record, or why not (missing, unreadable, not a
// setup file). The caller's record is never touched.
Result<SetupRecord> readSetupFile(const std::string& path);

// The atomic replace used by writeSetupFile, for bytes encoded elsewhere.
Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace zelk
