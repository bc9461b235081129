// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The setup record as a JSON document, for zelk-setup: keys are the record's field names,
// numbers exactly as stored (a truth value of 1 stays 1). Singles are written so that they read
// back to the same float; the non-finite ones as the strings "inf", "-inf" and "nan(0x7FC00000)"
// (the NaN's 32 bits). The names of the chosen MIDI devices, which the file keeps in ZELK's
// trailer after the record, are the members "MidiOutName" and "MidiInName" after the record's
// fields; each is there only when it is not empty, and may be left out.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/Result.h"
#include "model/SetupFile.h"
#include "model/SetupRecord.h"

namespace zelk {

using Json = nlohmann::ordered_json;

Json setupToJson(const SetupRecord& rec, const DeviceNames& names = {});

// Fields and array entries the document leaves out keep their values in `base`. Unknown keys,
// wrong types, arrays longer than the record's and values outside their field's range are
// errors naming the field ("Panels[0].chan is 300; ..."). `names` (when given) receives the
// device names; those the document leaves out are empty.
Result<SetupRecord> setupFromJson(const Json& doc, const SetupRecord& base, DeviceNames* names = nullptr);

// setupToJson as text: one line per field, arrays of numbers and each keyboard event on one line.
std::string dumpSetupJson(const SetupRecord& rec, const DeviceNames& names = {});

// Parses the text and applies it to `base`; a syntax error says where (line and column).
Result<SetupRecord> parseSetupJson(std::string_view text, const SetupRecord& base, DeviceNames* names = nullptr);

}  // namespace zelk
