// Cost of computing one local channel's complete choice lists (main and sub resolutions and
// frame rates, both bit-rate lists) on a realistic 32-channel encode record.
#include "bench/EncodeBenchRecord.h"
#include "records/BitRate.h"
#include "records/EncodeCapability.h"

#include <chrono>
#include <cstdio>

int main()
{
    EncodeRecord rec = realisticRecord();
    // Worked out once before the clock starts, so the figure covers only the list building.
    const int flag = EncodeCapability::SubStreamFlag(rec);
    constexpr int Rounds = 2000;
    long long sink = 0;

    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < Rounds; ++round) {
        for (int ch = 0; ch < 32; ++ch) {
            const EncodeCapability::StreamLists mainLists = EncodeCapability::FillMainLists(rec, ch, flag);
            const EncodeCapability::StreamLists subLists = EncodeCapability::FillSubLists(rec, ch, 0, flag);
            const ChoiceList mainRates = BitRate::ShowBitRate(rec, ch, true);
            const ChoiceList subRates = BitRate::ShowBitRate(rec, ch, false);
            // Adding up counts and selections uses every result, and printing the sum at the end
            // keeps the optimiser from dropping the timed calls as dead code.
            sink += mainLists.resolutions.count() + mainLists.frameRates.count() + subLists.resolutions.count() +
                    subLists.frameRates.count() + mainRates.selected + subRates.selected;
        }
    }
    const auto end = std::chrono::steady_clock::now();

    const double totalUs = std::chrono::duration<double, std::micro>(end - start).count();
    // 2000 rounds of 32 channels make 64,000 passes, so a total of 128,000 us would print as 2.00
    // us per channel.
    const double perChannel = totalUs / (double(Rounds) * 32);
    std::printf("encode choice lists: %.2f us per channel (%d channels x %d rounds, checksum %lld)\n", perChannel, 32,
                Rounds, sink);
    // An average of 1000 us or more exits with 1, so a script can tell a slow run without reading
    // the text.
    return perChannel < 1000.0 ? 0 : 1;
}
