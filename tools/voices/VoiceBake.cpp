/*
 * Bakes the script in stages: load it, let one task per language pick a voice, then let one task
 * per clip and language speak, process, encode and rename a file into place. Worker threads share
 * only read-only data and each writes to its own slot. The calling thread merges those slots after
 * the join, so neither notes nor errors depend on which thread finished first. Stale files go
 * next, and the manifest comes last, so a bake that throws earlier leaves the previous manifest as
 * it was.
 */
#include "VoiceBake.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "Espeak.h"
#include "Ogg.h"
#include "Source.h"
#include "Synth.h"
#include "VoiceFx.h"
#include "Wav.h"

namespace gf::voices {

namespace {

namespace fs = std::filesystem;
using bake::BakeError;

constexpr int kOutRate = bake::kSampleRate;
constexpr float kGapBetweenPartsS = 0.08f;  // parts without beats follow with this pause
// Lower than kMaxClipSeconds because beats and pauses do not shrink with the speaking speed, so a
// clip shortens less than the speed-up suggests.
constexpr float kRetryTargetS = 2.6f;       // what a too-long clip is sped up to aim for
constexpr int kMaxSpeed = 450;
constexpr float kOggQuality = 0.4f;
constexpr float kTargetPeak = 0.89f;      // about -1 dBFS, as VoiceFx leaves it
constexpr float kMaxDecodedPeak = 0.95f;  // what the encoded file may reach

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text << "\n";
    if (!f) throw BakeError(path + ":0: cannot write");
}

// Only the style's fields are copied; peak, gate and pads keep the defaults of VoiceFxSettings.
VoiceFxSettings FxOf(const VoiceStyle& s) {
    VoiceFxSettings fx;
    fx.rate = s.rate;
    fx.wobbleHz = s.wobbleHz;
    fx.wobbleDepth = s.wobbleDepth;
    fx.drive = s.drive;
    return fx;
}

// One clip in one language. The caller fills code and clip, one worker fills the rest, and the
// caller reads it back after the join, so no lock is needed.
struct Job {
    std::string code;
    const VoiceClip* clip = nullptr;
    std::vector<std::string> notes;
    size_t bytes = 0;
    float seconds = 0;
    // Empty means the job succeeded.
    std::string error;
};

// Speaks every part and lays them out on the clip's beats; empty when a part came out silent.
std::vector<float> SpeakClip(const VoiceBakeOptions& o, const VoiceScript& script, const std::string& voice,
                             const std::string& code, const VoiceClip& clip, int speed, const std::string& work) {
    const std::vector<std::string>& parts = clip.lines.at(code);
    std::vector<float> mix;
    size_t cursor = 0;
    for (size_t p = 0; p < parts.size(); ++p) {
        EspeakRequest req;
        req.program = o.espeak;
        req.voice = voice;
        req.speed = speed;
        // Pitch 0 is a valid setting, so the test is for a negative value and not for zero.
        req.pitch = clip.pitch >= 0 ? clip.pitch : script.style.pitch;
        // The part number follows the last underscore, so clips running at the same time in this
        // folder never share a scratch file. A retry at another speed overwrites the files of the
        // attempt before.
        req.textFile = work + "/" + clip.name + "_" + std::to_string(p) + ".txt";
        req.wavFile = work + "/" + clip.name + "_" + std::to_string(p) + ".wav";
        WriteText(req.textFile, parts[p]);
        if (!RunEspeak(req))
            throw BakeError(o.script + ":0: espeak-ng failed on clips." + clip.name + "." + code + " with voice " + voice);
        PcmMono raw;
        std::string err;
        if (!ReadWav(req.wavFile, raw, err)) throw BakeError(err);
        std::vector<float> spoken = ProcessVoice(raw.samples, raw.rate, kOutRate, FxOf(script.style));
        // One silent part gives up the whole clip; RunJob turns the empty result into an error
        // that names it.
        if (spoken.empty()) return {};
        size_t start = cursor;
        // A beat is the earliest start, never a cut. With a beat at 1.5 s (sample 72000 at 48
        // kHz), a previous part ending at 60000 leaves a pause, while one ending at 80000 pushes
        // this part to 80000. Indexing by p relies on the parser having matched the number of
        // parts to the beats.
        if (!clip.beats.empty()) start = std::max(start, size_t(clip.beats[p] * float(kOutRate)));
        MixInto(mix, spoken, start);
        // The pause moves only the cursor and not the mix, so the last part adds no trailing
        // silence to the clip's length.
        cursor = start + spoken.size() + (clip.beats.empty() ? size_t(kGapBetweenPartsS * kOutRate) : 0);
    }
    return mix;
}

// Makes one finished file: speaks the clip, faster if it runs too long, then encodes it and checks
// the decoded level. Failures leave as exceptions, which the caller must catch inside the worker
// thread.
void RunJob(const VoiceBakeOptions& o, const VoiceScript& script, const std::map<std::string, std::string>& voiceOf,
            Job& job) {
    const VoiceClip& clip = *job.clip;
    const std::string work = o.workDir + "/" + job.code;
    const std::string voice = voiceOf.at(job.code);
    const int asked = clip.speed > 0 ? clip.speed : script.style.speed;
    int speed = asked;
    std::vector<float> mix;
    for (int attempt = 0; attempt < 3; ++attempt) {
        mix = SpeakClip(o, script, voice, job.code, clip, speed, work);
        if (mix.empty())
            throw BakeError(o.script + ":0: clips." + clip.name + "." + job.code + " came out silent");
        const float seconds = float(mix.size()) / kOutRate;
        if (seconds <= kMaxClipSeconds || speed >= kMaxSpeed) break;
        // Scale the speed by how far the clip overshoots: 165 words a minute giving 3.9 s asks for
        // 165 * 3.9 / 2.6 = 247.5, rounded up to 248. The length is above 3.0 s here, so the
        // factor exceeds 1.15 and the speed rises with each step until the cap.
        speed = std::min(kMaxSpeed, int(std::ceil(float(speed) * seconds / kRetryTargetS)));
    }
    const float seconds = float(mix.size()) / kOutRate;
    job.seconds = seconds;
    if (speed != asked) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s/%s: spoken at %d words a minute to fit (%.2f s)", job.code.c_str(),
                      clip.name.c_str(), speed, seconds);
        job.notes.push_back(buf);
    }
    if (seconds > kMaxClipSeconds) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s/%s: %.2f s, longer than %.1f s even at full speed", job.code.c_str(),
                      clip.name.c_str(), seconds, kMaxClipSeconds);
        job.notes.push_back(buf);
    }
    const std::string dir = o.outDir + "/Audio/LocalizedVO/" + job.code;
    const std::string target = dir + "/" + clip.name + ".ogg";
    const std::string temp = target + ".tmp";  // beside the target, so the rename is atomic
    // The saturated voice is dense enough that Vorbis rings over the normalised peak: measure the
    // decoded file and pull the level down until it stays clear of full scale.
    for (int pass = 0; pass < 4; ++pass) {
        job.bytes = bake::WriteOgg(temp, mix, kOggQuality);
        std::vector<float> decoded;
        int rate = 0, channels = 0;
        if (!bake::ReadOgg(temp, decoded, rate, channels)) throw BakeError(temp + ":0: cannot read back what was written");
        float peak = 0;
        for (float v : decoded) peak = std::max(peak, std::fabs(v));
        if (peak <= kMaxDecodedPeak) break;
        // One gain for the whole mix keeps the balance between parts. A decoded peak of 1.02 gives
        // 0.89 / 1.02, about 0.87.
        const float gain = kTargetPeak / peak;
        for (float& v : mix) v *= gain;
    }
    // Until this rename the target keeps its old content, so an encode or read-back that throws
    // cannot leave a half-written clip there.
    fs::rename(temp, target);
}

// The first voice of the code's list that espeak-ng speaks, else the fallback voice.
std::string ChooseVoice(const VoiceBakeOptions& o, const VoiceScript& script, const std::string& code,
                        std::vector<std::string>& notes) {
    const std::string work = o.workDir + "/" + code;
    // The parser guarantees at least one clip and a non-empty line for each code, so neither
    // front() nor at() can miss. A real line of the language is spoken as the test.
    const std::string& probe = script.clips.front().lines.at(code).front();
    EspeakRequest req;
    req.program = o.espeak;
    req.speed = script.style.speed;
    req.pitch = script.style.pitch;
    req.textFile = work + "/probe.txt";
    req.wavFile = work + "/probe.wav";
    WriteText(req.textFile, probe);
    std::string tried;
    for (const std::string& voice : script.voices.at(code)) {
        req.voice = voice;
        if (RunEspeak(req)) {
            if (!tried.empty()) notes.push_back(code + ": espeak-ng has no voice " + tried + "; speaking with " + voice);
            return voice;
        }
        // Collects the refused names for the note, or for the error if the fallback fails as well.
        tried += (tried.empty() ? "" : ", ") + voice;
    }
    req.voice = kFallbackVoice;
    if (!RunEspeak(req))
        throw BakeError("espeak-ng (" + o.espeak + ") cannot speak: neither " + tried + " nor " + kFallbackVoice +
                        " works");
    notes.push_back(code + ": espeak-ng has no voice " + tried + "; speaking with " + kFallbackVoice);
    return kFallbackVoice;
}

// Calls body once for each index below count and returns when all threads have joined. The order
// of calls is not fixed. An exception leaving body would end the program, as it would escape a
// thread, so both callers catch inside it and store the message.
template <class F>
void ParallelFor(size_t count, int jobs, F&& body) {
    // hardware_concurrency may report 0 when it cannot tell; at least one thread is needed.
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min<size_t>(count, jobs > 0 ? size_t(jobs) : hw);
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // The atomic counter hands out each index once, so a thread with short jobs simply
            // takes more of them.
            for (size_t i; (i = next.fetch_add(1)) < count;) body(i);
        });
    for (std::thread& t : pool) t.join();
}

}  // namespace

VoiceBakeResult BakeVoices(const VoiceBakeOptions& o) {
    const VoiceScript script = LoadVoiceScript(o.script);
    VoiceBakeResult result;
    for (const std::string& code : script.codes) {
        fs::create_directories(o.workDir + "/" + code);
        fs::create_directories(o.outDir + "/Audio/LocalizedVO/" + code);
    }

    // One slot per language, sized before the threads start, so workers never resize a shared
    // vector.
    std::vector<std::vector<std::string>> voiceNotes(script.codes.size());
    std::vector<std::string> chosen(script.codes.size()), voiceErrors(script.codes.size());
    ParallelFor(script.codes.size(), o.jobs, [&](size_t i) {
        try {
            chosen[i] = ChooseVoice(o, script, script.codes[i], voiceNotes[i]);
        } catch (const std::exception& e) {
            voiceErrors[i] = e.what();
        }
    });
    for (size_t i = 0; i < script.codes.size(); ++i) {
        // The first error in code order is reported, whichever thread failed first.
        if (!voiceErrors[i].empty()) throw BakeError(voiceErrors[i]);
        result.voiceOf[script.codes[i]] = chosen[i];
        for (std::string& n : voiceNotes[i]) result.notes.push_back(std::move(n));
    }

    std::vector<Job> jobs;
    for (const std::string& code : script.codes)
        for (const VoiceClip& clip : script.clips) {
            Job job;
            job.code = code;
            // Points into script.clips, which is const and outlives the jobs.
            job.clip = &clip;
            jobs.push_back(std::move(job));
        }
    ParallelFor(jobs.size(), o.jobs, [&](size_t i) {
        try {
            RunJob(o, script, result.voiceOf, jobs[i]);
        } catch (const std::exception& e) {
            jobs[i].error = e.what();
        }
    });
    std::set<std::string> written;
    std::map<std::string, float> secondsOf;
    for (Job& job : jobs) {
        if (!job.error.empty()) throw BakeError(job.error);
        for (std::string& n : job.notes) result.notes.push_back(std::move(n));
        result.bytes += job.bytes;
        const std::string rel = "Audio/LocalizedVO/" + job.code + "/" + job.clip->name + ".ogg";
        result.files.push_back(rel);
        written.insert(rel);
        secondsOf[rel] = job.seconds;
    }
    // Jobs run in code order, but paths sort differently: '-' comes before '/', so files of a code
    // ABC-DEF precede those of ABC.
    std::sort(result.files.begin(), result.files.end());

    // Clips dropped from the script must not linger in the languages we own.
    for (const std::string& code : script.codes)
        for (const auto& e : fs::directory_iterator(o.outDir + "/Audio/LocalizedVO/" + code)) {
            // Built exactly like the paths in written, since the lookup compares plain strings.
            const std::string rel = "Audio/LocalizedVO/" + code + "/" + e.path().filename().string();
            if (e.path().extension() == ".ogg" && !written.count(rel)) fs::remove(e.path());
        }

    const std::string stamp = o.outDir + "/Audio/LocalizedVO/voices-manifest.txt";
    std::ofstream m(stamp + ".tmp", std::ios::binary);
    for (const auto& [code, voice] : result.voiceOf) m << "voice " << code << " " << voice << "\n";
    for (const std::string& f : result.files) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", secondsOf[f]);
        m << "file " << f << " " << seconds << " s\n";
    }
    for (const std::string& n : result.notes) m << "note " << n << "\n";
    // Close before the check, so that a write failing only at the final flush is noticed too.
    m.close();
    if (!m) throw BakeError(stamp + ":0: cannot write");
    fs::rename(stamp + ".tmp", stamp);
    return result;
}

}  // namespace gf::voices
