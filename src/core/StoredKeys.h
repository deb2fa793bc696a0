#pragma once
// Every key the game stores, in one place. A key typed out by hand elsewhere, with one letter
// wrong, would be a new empty key, and to a player lost progress; so code names these
// constants, and a test fails on any of their spellings found in the sources outside this file.
//
// Names and formats are those every build so far has written, and must stay so: a store
// written by an older build is read by this one as it is. The store (engine::KeyValueStore)
// keeps each value typed (int, float, text); the game adds two encodings (StoredValueExtension):
// a bool as the int 1 or 0, read as true only when exactly 1, and a 64-bit number as its decimal
// text. All go through one facade, Varnel (core/Tessary.h), and reach the disk at the game's
// save points (core/SaveDataManager.h).
//
// Where a key lives is part of its format. The player's progress and the vibration switch are
// rows of their own in the store, as they have always been (OWN_ROWS, OWN_ROW_FAMILIES below).
// Every other key is an item in a save bucket, chosen by the key's name (SaveDataManager::
// BucketFor), and each bucket is one row "save-bucket/<name>" holding JSON (the engine's
// SaveBuckets).
#include <string>
#include <string_view>

namespace StoredKeys {

// ---- rows of their own -----------------------------------------------------------------

// int, default 0: the level index, 0-based, that picks the level's track and difficulty record;
// it loops back over the last records past the end of the table (GameProgressManager).
inline constexpr char CURRENT_LEVEL[] = "CurrentLevel";
// int, default 1: the level number the player sees; it only counts up (GameManager).
inline constexpr char DISPLAY_LEVEL[] = "DisplayLevel";
// bool, default false: the tutorial's three lessons learnt (FTUEController); all three are
// cleared whenever level index 0 is built.
inline constexpr char CHANGED_LANES[] = "ChangedLanes";
inline constexpr char AVOIDED_OBSTACLES[] = "AvoidedObstacles";
inline constexpr char BUMPED_AI[] = "BumpedAI";
// int, default 0: the experience level and the experience within it (ExperienceManager, when
// its m_saveBetweenBoots is set, as the shipped game scene has it).
inline constexpr char EXPERIENCE_LEVEL[] = "current_level";
inline constexpr char EXPERIENCE_XP[] = "current_xp";
// 64-bit as decimal text, default 0: the coin balance (SimpleBank).
inline constexpr char BANK[] = "Bank";
// 64-bit as decimal text, default 0, one per resource: "Resource_" + the resource's name
// (ResourcesManager); the shipped game registers none.
inline constexpr char RESOURCE[] = "Resource_";
// int, default 0, one per placement: "bestScore" + the placement, the best score ever made there
// (ScoreManager). The placements are DEFAULT_PLACEMENT, the keeper's own before any race, and
// each level's, LevelPlacement below: what a race stores (RaceScoreAwarder) and the map reads.
inline constexpr char BEST_SCORE[] = "bestScore";
// Spelled this way on purpose: it is part of the stored key "bestScoreDetaulf".
inline constexpr char DEFAULT_PLACEMENT[] = "Detaulf";
// A level's placement: the prefix + the level index in decimal ("Level3", so "bestScoreLevel3").
// The prefix is RaceScoreAwarder's m_placementPrefix, which the game scene leaves at this one.
inline constexpr char LEVEL_PLACEMENT[] = "Level";
inline std::string LevelPlacement(int levelIndex, std::string_view prefix = LEVEL_PLACEMENT) {
    return std::string(prefix) + std::to_string(levelIndex);
}
// int, default 1: the vibration switch, on only when exactly 1 (SimpleHaptics).
inline constexpr char HAPTICS[] = "HAPTICS";

// The keys above that are whole keys, and those that begin a family of keys.
inline constexpr std::string_view OWN_ROWS[] = {CURRENT_LEVEL,     DISPLAY_LEVEL, CHANGED_LANES,
                                                AVOIDED_OBSTACLES, BUMPED_AI,     EXPERIENCE_LEVEL,
                                                EXPERIENCE_XP,     BANK,          HAPTICS};
inline constexpr std::string_view OWN_ROW_FAMILIES[] = {RESOURCE, BEST_SCORE};

// ---- items of save buckets -------------------------------------------------------------

// Bucket "Settings": the player's switches, kept apart from progress so that damage to one
// bucket never costs the other.
inline constexpr char SETTINGS_BUCKET[] = "Settings";
// bool, default true: the music and the sound-effects switches (AudioManager).
inline constexpr char MUSIC_ENABLED[] = "MUSIC_ENABLED";
inline constexpr char SFX_ENABLED[] = "SFX_ENABLED";
// Any further setting: a key beginning so lands in the Settings bucket.
inline constexpr char SETTING_FAMILY[] = "SETTING_";
// bool, default: whether the device saves power (engine::DeviceSavesPower): the battery saver,
// which shows 30 frames a second instead of 60 (the race itself is the same).
inline constexpr char BATTERY_SAVER[] = "SETTING_BatterySaver";
// bool, default: whether the device asks for less motion (engine::DevicePrefersReducedMotion):
// the reduce-motion switch, which stills the confetti, the cannons' bob, the camera's swing at
// the photo finish and the start button's pulse (the race itself is the same).
inline constexpr char REDUCE_MOTION[] = "SETTING_ReduceMotion";

// Bucket "UseStats": 64-bit counts of the launches and of the pauses (UseStatsManager); every
// key beginning "USESTATS_" lands there.
inline constexpr char USE_STATS_BUCKET[] = "UseStats";
inline constexpr char USE_STATS_FAMILY[] = "USESTATS_";
inline constexpr char USE_STATS_LAUNCHES[] = "USESTATS_Launches";
inline constexpr char USE_STATS_PAUSES[] = "USESTATS_Pauses";

// Bucket "Player": every other key set through the facade.
inline constexpr char PLAYER_BUCKET[] = "Player";
// int 0 to 3, default 0, one per level: sub-key the level index in decimal; the most stars a
// finish there has earned, by place (progression/LevelStars.h). Only ever raised.
inline constexpr char LEVEL_STARS[] = "LevelStars";
// int, default 0 (never raced), one per day: sub-key the date, "YYYY-MM-DD"; the best place a
// finish of that day's daily race has reached (progression/LevelStars.h).
inline constexpr char DAILY_BEST_PLACE[] = "DailyBestPlace";
// list of text, default empty: the looks bought in the shop, by their catalogue id
// (progression/LookShop.h). Ids this build does not know are kept, not dropped: a later build
// may have sold them.
inline constexpr char LOOKS_OWNED[] = "LooksOwned";
// dictionary of text, default empty: the look worn in each slot ("colour", "hat", "trail"), by
// catalogue id; a slot missing, or naming a look not owned, wears the plain default.
inline constexpr char LOOKS_WORN[] = "LooksWorn";

}  // namespace StoredKeys
