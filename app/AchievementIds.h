#pragma once

#include <array>

// The achievements the game awards, by their ids in the score service's
// catalogue (resources/network/catalogue.json gives their titles).
namespace AchievementIds {

// A round ends with no wrong pair in the game so far.
inline constexpr const char* spotlessRound = "450744";
// The last round ends with no wrong pair in the whole game.
inline constexpr const char* spotlessGame = "450844";

// Over half of a game's pairs on each difficulty.
inline constexpr const char* easyMajority = "580822";
inline constexpr const char* intermediateMajority = "580832";
inline constexpr const char* hardMajority = "580842";
inline constexpr const char* expertMajority = "580852";

// A power-up tapped: Math Power, Time increase, Hint; Multiplier reset and
// Time decrease share one.
inline constexpr const char* powerSurge = "450854";
inline constexpr const char* borrowedTime = "450812";
inline constexpr const char* brightIdea = "580862";
inline constexpr const char* bumpyRide = "450864";

// Every one of them, in the catalogue's order.
inline constexpr std::array<const char*, 10> all { spotlessRound, spotlessGame, easyMajority, intermediateMajority,
    hardMajority, expertMajority, powerSurge, borrowedTime, brightIdea, bumpyRide };

}
