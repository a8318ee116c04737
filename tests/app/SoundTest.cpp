#include "app/Sound.h"
#include "app/ApplicationStorage.h"
#include "backend/headless/Harness.h"
#include "kit/Paths.h"
#include "tests/support/ApplicationStorageTestApi.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { ApplicationStorageTestApi::reset(); }
    void TearDown() override { ApplicationStorageTestApi::reset(); }

    GameSettings& settings() { return *ApplicationStorage::sharedStorage()->gameSettings(); }
    const auto& played() { return harness.platform().sounds(); }

    backend::Harness harness;
};

void playOnce(const std::string& name)
{
    Sound sound;
    sound.play(name);
}

}

TEST_F(SoundTest, EachEffectPlaysItsFileFromTheSoundsFolder)
{
    const char* names[] = { "click", "correct", "incorrect", "powerUp", "powerDown" };
    for (const char* name : names)
        playOnce(name);

    ASSERT_EQ(played().size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(played()[i].path, kit::Paths::resourceDirectory() + "/sounds/" + names[i] + ".wav");
        EXPECT_TRUE(played()[i].fileExists);
        EXPECT_TRUE(std::filesystem::is_regular_file(played()[i].path));
    }
}

TEST_F(SoundTest, SoundOffPlaysNothingWhateverTheName)
{
    settings().setSoundOn(false);
    for (const char* name : { "click", "correct", "powerDown", "noSuchEffect", "" })
        playOnce(name);
    EXPECT_TRUE(played().empty());
}

TEST_F(SoundTest, TheSwitchIsReadAtEveryPlayNotWhenThePlayerIsMade)
{
    Sound madeWhileOn;
    settings().setSoundOn(false);
    madeWhileOn.play("click");
    EXPECT_TRUE(played().empty());

    Sound madeWhileOff;
    settings().setSoundOn(true);
    madeWhileOff.play("click");
    EXPECT_EQ(played().size(), 1u);
}

TEST_F(SoundTest, TwoEffectsInARowOverlap)
{
    // A power-up press: "click" and then "powerUp" through two players, the
    // second started while the first is still sounding.
    playOnce("click");
    playOnce("powerUp");
    ASSERT_EQ(played().size(), 2u);
    EXPECT_EQ(played()[0].name, "click");
    EXPECT_EQ(played()[1].name, "powerUp");
    EXPECT_EQ(played()[0].time, played()[1].time);
}

TEST_F(SoundTest, AMissingResourcePlaysNothingAndRaisesNothing)
{
    // The platform is asked, and finds nothing to play.
    EXPECT_NO_THROW(playOnce("noSuchEffect"));
    ASSERT_EQ(played().size(), 1u);
    EXPECT_FALSE(played()[0].fileExists) << played()[0].path;

    // Nor does a resource folder that is not there at all.
    kit::Paths::setResourceDirectory("/nonexistent/quillix-resources");
    EXPECT_NO_THROW(playOnce("click"));
    kit::Paths::setResourceDirectory("");
    ASSERT_EQ(played().size(), 2u);
    EXPECT_FALSE(played()[1].fileExists) << played()[1].path;
}
