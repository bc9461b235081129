// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The setup file (.stp): the raw SetupRecord, little-endian, field by field in declaration order,
// no header. Texts are Windows-1252 in the file, UTF-8 in memory. After the record ZELK may
// write a trailer of its own with the names of the chosen MIDI devices (docs/setup-file-format.md);
// readers of the record alone ignore it.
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

// The names of the MIDI devices a setup chose, as the MIDI system lists them (UTF-8). They
// live in the trailer, outside the record: MidiOutDev and MidiInDev keep the positions.
struct DeviceNames {
    std::string output;
    std::string input;

    bool empty() const { return output.empty() && input.empty(); }
    bool operator==(const DeviceNames&) const = default;
};

// The trailer: the marker, a 2-byte version, a 4-byte length of what follows, then the output
// and the input name, each a 2-byte length and its UTF-8 bytes.
inline constexpr char kTrailerMarker[8] = {'Z', 'E', 'L', 'K', 'D', 'E', 'V', 'S'};
inline constexpr std::uint16_t kTrailerVersion = 1;
inline constexpr std::size_t kTrailerHeaderSize = 14;
inline constexpr std::size_t kMaxTrailerSize = kTrailerHeaderSize + 2 * (2 + kMaxTextBytes);

// Fails only when a text is longer than 65535 bytes after conversion; the error names the
// text. Nothing is ever cut. The trailer follows the record only when `names` holds a name;
// a name longer than 65535 bytes is left out.
Result<Bytes> encodeSetup(const SetupRecord& rec, const DeviceNames& names = {});

// Decodes a whole record into a fresh SetupRecord. Fails, saying what and at which byte offset
// (Error::offset), when the data ends inside a field, when a text runs past the end, or when
// the Panels bounds header is not 1 dimension of 9 entries from 0. Values are taken exactly as
// stored, unchecked. Bytes after the record are ignored, except that `names` (when given)
// receives the names of a trailer whose marker, version, length and texts all check out;
// any other tail leaves them empty.
Result<SetupRecord> decodeSetup(std::span<const std::uint8_t> bytes, DeviceNames* names = nullptr);

// Encodes and replaces the file at `path` atomically (a temporary file in the same folder,
// renamed over it): a failed write leaves an existing file as it was.
Status writeSetupFile(const std::string& path, const SetupRecord& rec, const DeviceNames& names = {});

// Reads and decodes the file at `path`: the record, or why not (missing, unreadable, not a
// setup file). The caller's record is never touched; `names` as for decodeSetup.
Result<SetupRecord> readSetupFile(const std::string& path, DeviceNames* names = nullptr);

// The atomic replace used by writeSetupFile, for bytes encoded elsewhere.
Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace zelk
