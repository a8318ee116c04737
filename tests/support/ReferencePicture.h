#pragma once

// Screens compared with the committed pictures in tests/reference. After a
// change to the look that is meant, scripts/update-references.sh draws them
// again (QUILLIX_UPDATE_REFERENCES=1 makes every comparison write its
// picture instead); look at each one before committing it.

#include "backend/headless/Harness.h"
#include "kit/Geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace referencepicture {

// Of 255 in each channel: room for rounding in the drawing libraries, far
// less than a changed colour, font, position or line shows.
constexpr int tolerance = 4;

inline std::string pathOf(const std::string& name)
{
    return std::string(QUILLIX_SOURCE_DIR) + "/tests/reference/" + name + ".png";
}

inline bool updating()
{
    const char* value = std::getenv("QUILLIX_UPDATE_REFERENCES");
    return value && *value && std::string(value) != "0";
}

}

// The key window (or `region` of it, in screen points) as the committed
// picture tests/reference/<name>.png shows it:
//   EXPECT_TRUE(looksAsDrawn(*harness, "menu_first_page"));
inline ::testing::AssertionResult looksAsDrawn(
    backend::Harness& harness, const std::string& name, std::optional<kit::Rect> region = std::nullopt)
{
    std::string reference = referencepicture::pathOf(name);
    if (referencepicture::updating()) {
        if (!harness.writeReference(reference, region))
            return ::testing::AssertionFailure() << name << ": could not write " << reference;
        return ::testing::AssertionSuccess();
    }
    auto result = harness.compareWithReference(name, reference, referencepicture::tolerance, region);
    if (result.matches)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << result.message << "\nIf the new look is meant, run scripts/update-references.sh and look at the pictures.";
}
