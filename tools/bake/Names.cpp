/*
 * Holds the fixed name lists for environments, skins and trails, each built on its first call and
 * handed out by const reference, which stays valid until program exit.
 */
#include "Art.h"

namespace gf::bake {

const std::vector<std::string>& EnvironmentNames() {
    static const std::vector<std::string> names = {"Grass", "Ice", "Lava", "Space", "Secret"};
    return names;
}

// The first 18 entries are single names; the last 12 pair Gloop, Blip and Mossy with four
// suffixes, grouped by suffix.
const std::vector<std::string>& SkinNames() {
    static const std::vector<std::string> names = {
        "Gloop",       "Blip",        "Mossy",       "Frosty",     "Ember",     "Comet",
        "Pebble",      "Bubbles",     "Sprout",      "Zap",        "Marsh",     "Coral",
        "Dusk",        "Glimmer",     "Taffy",       "Nimbus",     "Rusty",     "Wisp",
        "GloopPirate", "BlipPirate",  "MossyPirate", "GloopNinja", "BlipNinja", "MossyNinja",
        "GloopKnight", "BlipKnight",  "MossyKnight", "GloopAstro", "BlipAstro", "MossyAstro"};
    return names;
}

// Comet is also in SkinNames, so a name alone does not tell which list it came from.
const std::vector<std::string>& TrailNames() {
    static const std::vector<std::string> names = {
        "Boombox", "Bubble",  "Burger",    "Cassette", "Cupcake",       "Donut",  "Duck",      "Flower",
        "Football", "Gamepad", "Glasses",   "GlassesYellow", "Hotdog",  "IceCream", "Ladybug", "Lightning",
        "Peace",   "Pizza",   "Pointer",   "Pop",      "Popcorn",       "Rainbow", "RainbowPixels", "RockOn",
        "Star",    "Strawberry", "Sun",    "Volleyball", "Daisy",       "Pretzel", "Comet",     "Heart",
        "Snail",   "BabyDucks"};
    return names;
}

}  // namespace gf::bake
