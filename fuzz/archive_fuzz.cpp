// libFuzzer target for the keyed-archive reader and the data file on top of
// it. The CMake target archive_fuzz (QUILLIX_FUZZ); scripts/fuzz.sh builds and runs it.
#include "app/GameSettings.h"
#include "kit/KeyedArchive.h"
#include "kit/Log.h"

#include <cstdlib>

using kit::KeyedArchive;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kit::Log::setSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);

    auto decoded = KeyedArchive::decode(bytes);
    if (decoded.error != KeyedArchive::Error::None && !decoded.top.empty())
        std::abort();
    if (decoded) {
        // Whatever decodes must come back unchanged from our own writer.
        // The first pass may change it (texts become well-formed UTF-8, so
        // two keys can become one); after that, writing is stable.
        auto first = KeyedArchive::decode(KeyedArchive::encode(decoded.top));
        if (first) {
            auto written = KeyedArchive::encode(first.top);
            auto second = KeyedArchive::decode(written);
            if (!second || KeyedArchive::encode(second.top) != written)
                std::abort();
        }
    }

    auto contents = GameSettings::readDataFile(bytes);
    if (contents.error && (contents.previousScore != GameStatistics {} || !contents.droppedKeys.empty()))
        std::abort();
    if (!decoded && !contents.error)
        std::abort();
    return 0;
}
