// Entry point: parses the command line, picks the backend, registers the game's modules and runs
// the first scene.
//
// Index: 1. launch options and the option table  2. parsing  3. module registration
//        4. debug set-ups  5. main
//
// Adding an option: one field in Launch, one row in kOptions (name, value name, help, and how the
// value is applied). Parsing, --help and the error handling follow from the table.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AutoPlay.h"
#include "app/MomentLog.h"
#include "app/SandboxScene.h"
#include "generation/ChunkGenerator.h"
#include "generation/DifficultyManager.h"
#include "generation/EnvironmentManager.h"
#include "generation/GameEnvironment.h"
#include "generation/SpecialWorldGenerator.h"
#include "generation/WorldDump.h"
#include "localization/TextLocalizationManager.h"
#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Stats.h"
#include "platform/media/MediaRuntime.h"
#include "presentation/TemplateGalleryScene.h"
#include "presentation/WorldPreviewScene.h"
#include "progression/BoostBadgeEquipable.h"
#include "progression/SaveDump.h"
#include "progression/SaveLoadManager.h"
#include "progression/Spinner.h"
#include "run/GameStateManager.h"
#include "run/GameplayScene.h"
#include "world/Player.h"
#include "world/SpecialRoomSwap.h"
#include "world/World.h"

namespace {

using namespace gf;

// ---- 1. launch options ---------------------------------------------------------------------
struct Launch {
    bool help = false;
    bool version = false;
    bool headless = false;
    // In the text fields, empty stands for "not given". That is why their options refuse an empty
    // value: main tests several of them with empty() and would silently skip the request.
    std::string dataDir;
    // Optional, because 0 is a valid seed and must differ from no seed at all.
    std::optional<int32_t> seed;
    // -1 here and in `seconds` marks an absent limit. Both options refuse negative values, so the
    // command line cannot produce it, while 0 stays a real request.
    int64_t frames = -1;
    double seconds = -1.0;
    std::string statsFile;
    LogLevel logLevel = LogLevel::Info;
    std::string scene;
    std::string lang;  // forced language code for this launch, not stored
    std::string screenshotFile;
    int64_t screenshotFrame = 1;
    std::string saveDumpFile;  // --save-dump: print this save or achievement file as JSON and exit
    std::string dumpWorldFile;  // --dump-world: write the first world of a run as text and exit
    bool autoplay = false;      // --autoplay: the built-in bot plays
    std::optional<GameEnvironment> env;     // --env: the first world's environment
    std::optional<int32_t> difficulty;      // --difficulty: the record runs start in (0-based)
    bool skipTutorial = false;              // --skip-tutorial: stored in the save
    std::optional<BoostBadge> boost;        // --boost: unlocked, charged and equipped (stored)
    std::optional<int> secretRoom;          // --secret-room: go into this room once play starts
};

// Returns an empty string on success, else the reason (without the option name).
using ApplyFn = std::function<std::string(std::string_view value, Launch& launch)>;

// One row of the option table. The pointers are not owned; the rows use string literals, which
// live as long as the program. `valueName` also decides the parsing: with nullptr the option takes
// no value and `apply` receives an empty one.
struct Option {
    const char* name;       // "--frames"
    const char* valueName;  // "N", or nullptr for a flag
    const char* help;
    ApplyFn apply;
};

// Succeeds only when the whole text is one decimal number in range; "12x" fails because the
// conversion stops at the x. `out` is written on success only.
bool ParseInt64(std::string_view text, int64_t& out) {
    // Without this test an empty text would leave `end` on the terminator and pass as 0.
    if (text.empty()) return false;
    std::string s(text);
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise spoil a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0') return false;
    out = v;
    return true;
}

// Works as ParseInt64 does, for decimals; exponents are accepted, so "1e3" gives 1000.
bool ParseDouble(std::string_view text, double& out) {
    if (text.empty()) return false;
    std::string s(text);
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod also reads "inf" and "nan" as numbers; isfinite keeps them out, as a limit of NaN
    // would pass the `s < 0.0` test of --seconds.
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

const std::vector<Option>& Options() {
    // Built on the first call and kept for the whole process, so Parse may hold a pointer to a
    // row.
    static const std::vector<Option> kOptions = {
        {"--help", nullptr, "show this help and exit",
         [](std::string_view, Launch& l) { l.help = true; return std::string(); }},
        {"--version", nullptr, "print the version and exit",
         [](std::string_view, Launch& l) { l.version = true; return std::string(); }},
        {"--headless", nullptr, "no window, no audio device, fixed 1/60 s step, as fast as it can",
         [](std::string_view, Launch& l) { l.headless = true; return std::string(); }},
        {"--data-dir", "DIR", "persistent data folder (default: $XDG_DATA_HOME/gloopfall or ~/.local/share/gloopfall)",
         [](std::string_view v, Launch& l) {
             if (v.empty()) return std::string("needs a folder");
             l.dataDir = std::string(v);
             return std::string();
         }},
        {"--seed", "N", "seed the random generator; later reseeds derive from it (reproducible runs)",
         [](std::string_view v, Launch& l) {
             int64_t n;
             // `n` has no value until ParseInt64 succeeds, so the parse must stay first in the ||
             // chain; the other number options rely on the same order. Signed and unsigned 32-bit
             // seeds are both accepted, and the upper half wraps to the same bits: 4294967295
             // becomes -1.
             if (!ParseInt64(v, n) || n < INT32_MIN || n > int64_t(UINT32_MAX)) return std::string("needs an integer");
             l.seed = static_cast<int32_t>(static_cast<uint32_t>(n));
             return std::string();
         }},
        {"--frames", "N", "stop after N frames",
         [](std::string_view v, Launch& l) {
             int64_t n;
             if (!ParseInt64(v, n) || n < 0) return std::string("needs a whole number >= 0");
             l.frames = n;
             return std::string();
         }},
        {"--seconds", "S", "stop after S seconds of game time",
         [](std::string_view v, Launch& l) {
             double s;
             if (!ParseDouble(v, s) || s < 0.0) return std::string("needs a number of seconds >= 0");
             l.seconds = s;
             return std::string();
         }},
        {"--stats", "FILE", "write run statistics as JSON (frame times, allocations per frame, peak memory, counters)",
         [](std::string_view v, Launch& l) {
             if (v.empty()) return std::string("needs a file name");
             l.statsFile = std::string(v);
             return std::string();
         }},
        {"--log-level", "LEVEL", "debug, info, warning or error (default info)",
         [](std::string_view v, Launch& l) {
             // The level is written straight into `launch`. On a failure main leaves before it
             // uses the level.
             if (!Log::ParseLevel(v, l.logLevel)) return std::string("must be debug, info, warning or error");
             return std::string();
         }},
        {"--autoplay", nullptr, "the built-in bot plays: it climbs, and plays on when a run ends",
         [](std::string_view, Launch& l) { l.autoplay = true; return std::string(); }},
        {"--scene", "NAME", "start in the named scene (debugging)",
         [](std::string_view v, Launch& l) {
             if (v.empty()) return std::string("needs a scene name");
             l.scene = std::string(v);
             return std::string();
         }},
        {"--lang", "CODE", "force a language for this launch (ENG, FRE, SPA, ..., POR-BRA, SPA-LAM); not stored",
         [](std::string_view v, Launch& l) {
             if (!TextLocalizationManager::IsKnownLanguageCode(v)) {
                 std::string codes;
                 // The list in the message is built from the language table, so a new code shows
                 // up here by itself.
                 for (const std::string& c : TextLocalizationManager::GetAllLangs()) codes += (codes.empty() ? "" : " ") + c;
                 return "must be one of " + codes;
             }
             l.lang = std::string(v);
             return std::string();
         }},
        {"--screenshot", "FILE", "write a frame as a PNG (the frame given by --at-frame, default 1); works headless",
         [](std::string_view v, Launch& l) {
             if (v.empty()) return std::string("needs a file name");
             l.screenshotFile = std::string(v);
             return std::string();
         }},
        {"--at-frame", "N", "the frame --screenshot writes (1 = the first frame)",
         [](std::string_view v, Launch& l) {
             int64_t n;
             // The upper bound matters because main narrows the frame number to int when it
             // requests the screenshot.
             if (!ParseInt64(v, n) || n < 1 || n > INT32_MAX) return std::string("needs a frame number >= 1");
             l.screenshotFrame = n;
             return std::string();
         }},
        {"--env", "NAME", "debug: the first world is Grass, Ice, Lava or Space (a pending tutorial is always Grass)",
         [](std::string_view v, Launch& l) {
             // Names are compared exactly, so "ice" is refused. An environment missing from this
             // list cannot be chosen, even if the enum has it.
             for (GameEnvironment e : {GameEnvironment::Grass, GameEnvironment::Ice, GameEnvironment::Lava, GameEnvironment::Space})
                 if (v == GameEnvironmentName(e)) {
                     l.env = e;
                     return std::string();
                 }
             return std::string("must be Grass, Ice, Lava or Space");
         }},
        {"--difficulty", "N", "debug: runs start in difficulty record N (0 = the first; past the end or \"last\" = the hardest)",
         [](std::string_view v, Launch& l) {
             if (v == "last") {
                 l.difficulty = BDifficultyManager::HardestRecord;
                 return std::string();
             }
             int64_t n;
             if (!ParseInt64(v, n) || n < 0) return std::string("needs a record number >= 0 or \"last\"");
             // The clamp is done in 64 bits, before the cast. The other way round, 4294967296
             // would be cut to 0 and select the easiest end of the table instead of the hardest.
             l.difficulty = static_cast<int32_t>(std::min<int64_t>(n, BDifficultyManager::HardestRecord));
             return std::string();
         }},
        {"--skip-tutorial", nullptr, "debug: mark the tutorial as done in the save, so runs are normal worlds",
         [](std::string_view, Launch& l) { l.skipTutorial = true; return std::string(); }},
        {"--boost", "NAME", "debug: unlock, charge and equip a boost (ElevatorBoost, Magnet, Slow, CoinBoost, IronFist, Shield); stored",
         [](std::string_view v, Launch& l) {
             // Relies on the badges being numbered from 0 to kBoostBadgeCount - 1 without gaps.
             for (int i = 0; i < kBoostBadgeCount; ++i)
                 if (v == BoostBadgeName(BoostBadge(i))) {
                     l.boost = BoostBadge(i);
                     return std::string();
                 }
             return std::string("must be ElevatorBoost, Magnet, Slow, CoinBoost, IronFist or Shield");
         }},
        {"--secret-room", "N", "debug: once play starts, go into secret room N (0, 1 or 2); every room of the launch is N",
         [](std::string_view v, Launch& l) {
             int64_t n;
             // The bound follows the generator's layout count, but the message and the help spell
             // the numbers out, so a change of the count needs all three looked at.
             if (!ParseInt64(v, n) || n < 0 || n >= SpecialWorldGenerator::LayoutCount) return std::string("must be 0, 1 or 2");
             l.secretRoom = static_cast<int>(n);
             return std::string();
         }},
        {"--save-dump", "FILE", "print a save or achievement file as JSON and exit (exit 1 if it cannot be read)",
         [](std::string_view v, Launch& l) {
             if (v.empty()) return std::string("needs a file name");
             l.saveDumpFile = std::string(v);
             return std::string();
         }},
        {"--dump-world", "FILE", "generate the first world of a run (tutorial off) and write it as text, then exit",
         [](std::string_view v, Launch& l) {
             if (v.empty()) return std::string("needs a file name");
             l.dumpWorldFile = std::string(v);
             return std::string();
         }},
    };
    return kOptions;
}

// ---- 2. parsing ----------------------------------------------------------------------------
std::string Usage() {
    std::string out = "Usage: gloopfall [options]\n\nOptions:\n";
    for (const Option& o : Options()) {
        // The left column is filled to 24 characters: "  --seed N" has 10 and gets 14 spaces. A
        // longer entry gets two spaces instead, so its help text never runs into it.
        std::string left = std::string("  ") + o.name + (o.valueName ? std::string(" ") + o.valueName : "");
        if (left.size() < 24) left.resize(24, ' ');
        else left += "  ";
        out += left + o.help + "\n";
    }
    return out;
}

// Returns the exit code 2, which sets a bad command line apart from a launch or run that failed
// with 1. The output goes to stderr, whereas --help prints the same usage to stdout.
int BadArguments(const std::string& message) {
    std::fprintf(stderr, "gloopfall: %s\n%s", message.c_str(), Usage().c_str());
    return 2;
}

// Returns an error message, or empty when the command line is fine.
std::string Parse(int argc, char** argv, Launch& launch) {
    // Starts at 1, as argv[0] is the program's name. Options are applied from left to right, so
    // the last of two equal options wins.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> inlineValue;
        // Accepts "--name=value" as well as "--name value". The cut is at the first '=', so
        // "--stats=a=b.json" gives the value "a=b.json". An argument without the leading "--" is
        // never cut.
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        const Option* option = nullptr;
        // Only the full name matches; abbreviations are not tried. The loop does not stop at a
        // match, so names in the table have to be unique or the later row would win.
        for (const Option& o : Options())
            if (arg == o.name) option = &o;
        if (!option) {
            if (arg.rfind("-", 0) == 0) return "unknown option " + std::string(arg);
            return "unexpected argument " + std::string(arg);
        }
        std::string_view value;
        if (option->valueName) {
            // "--seed=" counts as a value that is present but empty. It does not take the next
            // argument; the option's own check refuses it.
            if (inlineValue) {
                value = *inlineValue;
            } else {
                if (i + 1 >= argc) return std::string(option->name) + " needs a value (" + option->valueName + ")";
                // The next argument is taken whatever it looks like. This lets "--seed -5" work,
                // but also makes "--stats --headless" write to a file named "--headless".
                // Advancing `i` keeps the value from being parsed as an option.
                value = argv[++i];
            }
        } else if (inlineValue) {
            return std::string(option->name) + " takes no value";
        }
        // The first refusal ends parsing and leaves `launch` partly filled, so it must not be used
        // after an error.
        const std::string error = option->apply(value, launch);
        if (!error.empty()) return std::string(option->name) + " " + error + " (got \"" + std::string(value) + "\")";
    }
    return {};
}

// ---- 3. module registration --------------------------------------------------------------------
// Game modules register their scenes, templates and loaders here, one call each, so the static
// libraries holding them are linked (a static initialiser alone would be dropped by the linker).
void RegisterModules() {
    InstallGameplay();  // first: a plain launch starts in the first registered scene
    RegisterSandboxScene();
    BSpinner::RegisterTemplate();
    RegisterWorldPreviewScene();
    RegisterTemplateGalleryScene();
}

// ---- 4. debug set-ups ------------------------------------------------------------------------
// The run reads the save when its scene starts, so what must outlast that is written into it.
void StoreDebugSetup(const Launch& launch) {
    // A launch without these options leaves the save alone.
    if (!launch.skipTutorial && !launch.boost) return;
    // Load comes before the changes and Save after them, so that they are made on top of the
    // stored progress and then kept with it.
    SaveLoadManager::Load();
    if (launch.skipTutorial) ChunkGenerator::GenerateTutorial = false;
    if (launch.boost) {
        // The badge has to be unlocked first: the two calls below look for it among the unlocked
        // ones. The lookup may give nothing, hence the test before charging it.
        Player::UnlockBadge(*launch.boost);
        if (auto badge = Player::FindUnlockedBadge(*launch.boost)) badge->ForceReady();
        Player::EquipBadgeIfUnlocked(*launch.boost, true);
    }
    SaveLoadManager::Save();
}

// The debug way into a secret room, taken once the first world is in play: no key and no door,
// the room is built at once, without the door's fade, and play goes on in it.
Routine GoToSpecialWorld() {
    // The routine can be started before the first frame, since it waits here until play begins. If
    // play never begins, nothing below runs.
    co_await Until([] { return BGameStateManager::CurrentGameState() == GameState::Gameplay; });
    co_await Seconds(1.0f);  // the intro's crane is gone by then
    // A second has passed since the first check, and the run may have ended or already moved into
    // a special room. The routine then gives up for the rest of the launch; it does not wait for
    // the next chance.
    if (World::InSpecial || BGameStateManager::CurrentGameState() != GameState::Gameplay) co_return;
    // The state leaves Gameplay before the swap starts, so code that asks for Gameplay does not
    // act on a world that is being exchanged.
    BGameStateManager::SetCurrentGameState(GameState::Transition);
    co_await SpecialRoomSwap::CreateSpecialRoomWorld();
}

}  // namespace

// ---- 5. main ---------------------------------------------------------------------------------
int main(int argc, char** argv) {
    Launch launch;
    // The whole command line has to be valid before anything else happens, so an error wins over
    // --help and --version.
    if (const std::string error = Parse(argc, argv, launch); !error.empty()) return BadArguments(error);
    if (launch.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    if (launch.version) {
        std::printf("gloopfall %s\n", GF_VERSION);
        return 0;
    }
    // Runs before any backend or engine exists, so dumping a save opens no window. Its result is
    // the exit code.
    if (!launch.saveDumpFile.empty()) return RunSaveDump(launch.saveDumpFile);
    Log::SetLevel(launch.logLevel);

    std::unique_ptr<Backend> backend;
    BackendOptions backendOptions;
    if (!launch.headless) {
        backend = CreateSdlBackend(backendOptions);
        // A failed window ends the launch; it does not fall back to headless, where the game would
        // run unseen.
        if (!backend) return 1;  // it said why (e.g. no display: try --headless)
    }
    // Only a --headless launch arrives here without a backend.
    if (!backend) backend = CreateHeadlessBackend(backendOptions);

    EngineConfig config;
    config.dataDir = launch.dataDir;
    config.seed = launch.seed;
    config.logLevel = launch.logLevel;
    // The engine takes over the backend, and the local pointer is empty afterwards.
    if (!Engine::Init(config, std::move(backend))) return 1;
    // The result can be ignored, because --lang has already checked the code. The call has to come
    // before a scene loads, as the override must be set before the manager starts.
    if (!launch.lang.empty()) TextLocalizationManager::ForceLanguageForLaunch(launch.lang);
    // As the debug menu's environment switch: the next draw (the first world's) takes it.
    if (launch.env) EnvironmentManager::ForceNextEnvironment = *launch.env;
    // These tests ask whether a value was given, not whether it is non-zero: record 0 and room 0
    // are applied too. The values are set before the --dump-world branch, so they are in place for
    // it as well.
    if (launch.difficulty) BDifficultyManager::StartRecord = *launch.difficulty;
    if (launch.secretRoom) SpecialWorldGenerator::ForcedLayout = *launch.secretRoom;

    // Has to come before the scene lookup below, which only knows registered scenes.
    RegisterModules();
    if (!launch.dumpWorldFile.empty()) {
        // This branch leaves before StoreDebugSetup, so --skip-tutorial and --boost write nothing
        // to the save here. The result is held until both shutdowns have run.
        const int rc = WorldDump::Run(launch.dumpWorldFile);
        MediaRuntime::Shutdown();
        Engine::Shutdown();
        return rc;
    }
    StoreDebugSetup(launch);
    if (!launch.scene.empty()) {
        if (!SceneManager::HasScene(launch.scene)) {
            std::string known;
            // The names are collected before Engine::Shutdown, so the message does not read the
            // scene list afterwards.
            for (const std::string& n : SceneManager::sceneNames()) known += (known.empty() ? "" : ", ") + n;
            Engine::Shutdown();
            return BadArguments("--scene: no scene named \"" + launch.scene + "\"" +
                                (known.empty() ? std::string(" (none registered)") : " (known: " + known + ")"));
        }
        SceneManager::LoadScene(launch.scene);
    } else if (!SceneManager::sceneNames().empty()) {
        // The registration order decides the default: the front entry is the scene registered
        // first.
        SceneManager::LoadScene(SceneManager::sceneNames().front());
    }

    // At debug level the moments of a run are logged with their frame (for --at-frame).
    MomentLog moments;
    // `moments` is declared outside the if and lives to the end of main, so it outlasts the run it
    // logs.
    if (launch.logLevel == LogLevel::Debug) moments.Install();
    if (launch.secretRoom) RoutineRunner::Instance().StartRoutine(GoToSpecialWorld());
    // Without --seed the bot uses 1, so its own seed is the same on each such launch. The cast
    // returns a wrapped seed to its unsigned form: -1 becomes 4294967295 again.
    if (launch.autoplay) BAutoPlay::Launch(static_cast<uint32_t>(launch.seed.value_or(1)));
    // Requested before the run starts, so that even frame 1 can be caught.
    if (!launch.screenshotFile.empty()) Graphics::RequestScreenshot(launch.screenshotFile, int(launch.screenshotFrame));

    MediaRuntime::OpenAudioDevice();  // windowed only; never waits for the device
    // Returns when the run is over; everything below is clean-up and reporting.
    Engine::Run(launch.frames, launch.seconds);
    // Read while the engine is still up, but reported only after the shutdown. A request is still
    // pending when the run was shorter than the chosen frame, for example with --frames 50
    // --at-frame 100.
    const bool screenshotMissed = Graphics::isScreenshotPending();
    MediaRuntime::Shutdown();  // before the backend quits SDL
    Engine::Shutdown();
    if (screenshotMissed) {
        std::fprintf(stderr, "gloopfall: the run ended before frame %lld; no screenshot written\n",
                     static_cast<long long>(launch.screenshotFrame));
        // A missed screenshot makes the launch fail, so a script can rely on the exit code. No
        // statistics are written in that case.
        return 1;
    }

    // The file is written after Engine::Shutdown, so the collected figures have to survive it. A
    // launch without --stats never calls WriteJson.
    if (!launch.statsFile.empty() && !Stats::WriteJson(launch.statsFile)) {
        std::fprintf(stderr, "gloopfall: cannot write stats to %s\n", launch.statsFile.c_str());
        return 1;
    }
    return 0;
}
