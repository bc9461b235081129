// SPDX-License-Identifier: GPL-3.0-or-later
// Setup file codec: encode and decode of a full setup (every comment filled, 60 KB of Copy Board
// text), the largest setups users make. Goal: both well under 100 us.
#include <benchmark/benchmark.h>

#include <string>

#include "model/SetupDefaults.h"
#include "model/SetupFile.h"

namespace {

using namespace zelk;

SetupRecord fullSetup() {
    SetupRecord rec = defaultSavedSetup();
    for (int panelIndex = 0; panelIndex < kPanelCount; ++panelIndex) {
        for (int k = 0; k < kPanelEntries; ++k) {
            rec.Panels[panelIndex].comments[k] =
                "Filter cutoff " + std::to_string(panelIndex) + "/" + std::to_string(k) + " (r\xC3\xA9sonance)";
        }
    }
    const std::string line = "  kcc1 ctrl7 1, 7, 0, 127 ; Volume \xE2\x82\xAC\r\n";
    while (rec.BoardText.size() < 60000) rec.BoardText += line;
    return rec;
}

void BM_EncodeSetup(benchmark::State& state) {
    const SetupRecord rec = fullSetup();
    std::size_t bytes = 0;
    for (auto _ : state) {
        Result<Bytes> b = encodeSetup(rec);
        bytes = b.value().size();
        benchmark::DoNotOptimize(b);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EncodeSetup)->Unit(benchmark::kMicrosecond);

void BM_DecodeSetup(benchmark::State& state) {
    const Bytes file = encodeSetup(fullSetup()).value();
    for (auto _ : state) {
        Result<SetupRecord> r = decodeSetup(file);
        benchmark::DoNotOptimize(r);
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_DecodeSetup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
