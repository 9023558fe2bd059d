// libFuzzer entry: tarovin_sync_fuzz [corpus dir] [-max_total_time=60]
#include "SyncFuzzInput.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Built on the first call and kept, so later inputs meet the settings earlier ones left.
    static syncfuzz::FuzzProcessor processor;
    const auto broken = syncfuzz::runInput (processor, data, size);
    if (! broken.empty())
    {
        std::fprintf (stderr, "invariant broken: %s\n", broken.c_str());
        // libFuzzer treats the abort as a crash and keeps the input.
        std::abort();
    }
    return 0;
}
