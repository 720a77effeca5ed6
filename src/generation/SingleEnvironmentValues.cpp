/*
 * Turns the difficulty JSON into a list of records, all or nothing. Load fetches the text and
 * hands it to Parse, which checks the top level and walks the records with one shared Reader.
 * ReadRecord copies fields through the Reader's typed getters; a bad field is reported and latches
 * the failure flag while reading goes on, so one pass can report many mistakes. If the text is
 * absent or rejected, Load falls back to a single built-in record.
 */
#include "generation/SingleEnvironmentValues.h"

#include <nlohmann/json.hpp>

#include "platform/DataFile.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace gf {

namespace {
using nlohmann::json;

// Walks one record, reporting every bad field with its full path.
class Reader {
public:
    // Keeps a view, not a copy: the file name must outlive the Reader.
    Reader(std::string_view file) : file_(file) {}
    bool ok() const { return ok_; }

    // Does not stop the walk; nothing sets ok_ back to true, so one failure rejects the whole
    // file.
    void Fail(const std::string& field, const std::string& what) {
        DataFile::ReportFieldError(file_, field, what);
        ok_ = false;
    }

    // The pointer leads into the parsed document and is good only while that lives. path is empty
    // or already ends in a dot, so "records[0]." and "KeyMinY" join to "records[0].KeyMinY".
    const json* Member(const json& obj, const std::string& path, const char* key) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            Fail(path + key, "missing");
            return nullptr;
        }
        return &*it;
    }

    // On failure out keeps its earlier value; Integer and Bool do the same.
    void Float(const json& obj, const std::string& path, const char* key, float& out, float lo, float hi) {
        const json* v = Member(obj, path, key);
        if (!v) return;
        if (!v->is_number()) return Fail(path + key, "expected a number");
        const double d = v->get<double>();
        // Compared as double before narrowing; the negated form also rejects NaN, for which both
        // comparisons are false.
        if (!(d >= lo && d <= hi))
            return Fail(path + key, "must be between " + Num(lo) + " and " + Num(hi) + " (got " + Num(d) + ")");
        out = static_cast<float>(d);
    }

    template <class Int>
    void Integer(const json& obj, const std::string& path, const char* key, Int& out, int64_t lo, int64_t hi) {
        const json* v = Member(obj, path, key);
        if (!v) return;
        // A number written 3.0 is stored as floating point by the JSON library and fails here,
        // even though its value is whole.
        if (!v->is_number_integer()) return Fail(path + key, "expected a whole number");
        const int64_t i = v->get<int64_t>();
        if (i < lo || i > hi)
            return Fail(path + key, "must be between " + std::to_string(lo) + " and " + std::to_string(hi) +
                                        " (got " + std::to_string(i) + ")");
        // The 64-bit range test comes first so that this cast cannot cut off a large value,
        // provided lo and hi fit Int.
        out = static_cast<Int>(i);
    }

    void Bool(const json& obj, const std::string& path, const char* key, bool& out) {
        const json* v = Member(obj, path, key);
        if (!v) return;
        if (!v->is_boolean()) return Fail(path + key, "expected true or false");
        out = v->get<bool>();
    }

    const json* Object(const json& obj, const std::string& path, const char* key) {
        const json* v = Member(obj, path, key);
        if (!v) return nullptr;
        if (!v->is_object()) {
            Fail(path + key, "expected an object");
            return nullptr;
        }
        return v;
    }

    // Reads a nested object, extending the path so that an error names, for example,
    // records[0].SpikeChance.Rows. Start and End are checked separately, so Start may exceed End.
    void Macro(const json& obj, const std::string& path, const char* key, MacroValues& out) {
        const json* m = Object(obj, path, key);
        if (!m) return;
        const std::string p = path + key + ".";
        Float(*m, p, "Start", out.Start, 0.0f, 1.0f);
        Float(*m, p, "End", out.End, 0.0f, 1.0f);
        Integer(*m, p, "Rows", out.Rows, 0, DifficultyLimits::MaxRows);
    }

    static std::string Num(double d) {
        char buf[32];
        // %g drops trailing zeros: a limit of 1 prints as 1, where std::to_string would give
        // 1.000000.
        std::snprintf(buf, sizeof buf, "%g", d);
        return buf;
    }

private:
    std::string_view file_;
    bool ok_ = true;
};

void ReadRecord(Reader& r, const json& j, const std::string& path, SingleEnvironmentValues& rec) {
    // Optional, unlike the other fields: if absent or not a string, the record keeps its default
    // name and nothing is reported.
    if (auto it = j.find("Name"); it != j.end() && it->is_string()) rec.Name = it->get<std::string>();
    r.Macro(j, path, "Crystal2Chance", rec.Crystal2Chance);
    r.Macro(j, path, "Crystal3Chance", rec.Crystal3Chance);
    r.Macro(j, path, "SpikeChance", rec.SpikeChance);
    r.Macro(j, path, "TurretChance", rec.TurretChance);
    r.Macro(j, path, "ElevatorChance", rec.ElevatorChance);
    r.Macro(j, path, "HighRiskHighRewardChance", rec.HighRiskHighRewardChance);
    r.Integer(j, path, "DoorMinY", rec.DoorMinY, 0, DifficultyLimits::MaxRows);
    r.Integer(j, path, "KeyMinY", rec.KeyMinY, 0, DifficultyLimits::MaxRows);
    r.Integer(j, path, "PortalMinY", rec.PortalMinY, 0, DifficultyLimits::MaxRows);
    if (const json* g = r.Object(j, path, "Generation")) {
        const std::string p = path + "Generation.";
        GenerationMetrics& m = rec.Generation;
        r.Integer(*g, p, "Forks", m.Forks, 0, DifficultyLimits::MaxForks);
        r.Integer(*g, p, "MinRowsBeforeFork", m.MinRowsBeforeFork, 1, DifficultyLimits::MaxRowsBeforeFork);
        r.Integer(*g, p, "MaxRowsBeforeFork", m.MaxRowsBeforeFork, 1, DifficultyLimits::MaxRowsBeforeFork);
        r.Float(*g, p, "MinSlope", m.MinSlope, DifficultyLimits::MinSlope, DifficultyLimits::MaxSlope);
        r.Float(*g, p, "MaxSlope", m.MaxSlope, DifficultyLimits::MinSlope, DifficultyLimits::MaxSlope);
        r.Integer(*g, p, "MinAddHeight", m.MinAddHeight, 0, DifficultyLimits::MaxAddHeight);
        r.Integer(*g, p, "MaxAddHeight", m.MaxAddHeight, 0, DifficultyLimits::MaxAddHeight);
        // A failed field still holds its default, so comparing the pair could raise a misleading
        // second error. ok() covers all records read so far: an earlier error anywhere also holds
        // back these order checks until it is corrected.
        if (r.ok() && m.MinRowsBeforeFork > m.MaxRowsBeforeFork)
            r.Fail(p + "MaxRowsBeforeFork", "must not be below MinRowsBeforeFork");
        if (r.ok() && m.MinSlope > m.MaxSlope) r.Fail(p + "MaxSlope", "must not be below MinSlope");
        if (r.ok() && m.MinAddHeight > m.MaxAddHeight)
            r.Fail(p + "MaxAddHeight", "must not be below MinAddHeight");
    }
    r.Float(j, path, "ScrollSpeed", rec.ScrollSpeed, 0.0f, DifficultyLimits::MaxScrollSpeed);
    if (const json* h = r.Object(j, path, "AllowedHazards")) {
        const std::string p = path + "AllowedHazards.";
        AllowedHazards& a = rec.AllowedHazards;
        const float hi = DifficultyLimits::MaxMultiplier;
        r.Bool(*h, p, "Slime", a.Slime);
        r.Float(*h, p, "SlimeDifficulty", a.SlimeDifficulty, 0.0f, hi);
        r.Bool(*h, p, "Spikes", a.Spikes);
        r.Float(*h, p, "SpikesDifficulty", a.SpikesDifficulty, 0.0f, hi);
        r.Bool(*h, p, "Incoming", a.Incoming);
        r.Float(*h, p, "IncomingDifficulty", a.IncomingDifficulty, 0.0f, hi);
        r.Bool(*h, p, "Turret", a.Turret);
        r.Float(*h, p, "TurretDifficulty", a.TurretDifficulty, 0.0f, hi);
    }
}
}  // namespace

std::optional<std::vector<SingleEnvironmentValues>> DifficultyData::Parse(std::string_view text,
                                                                          std::string_view fileName) {
    std::optional<json> doc = DataFile::ParseJson(text, fileName);
    if (!doc) return std::nullopt;
    Reader r(fileName);
    if (!doc->is_object()) {
        r.Fail("(top level)", "expected an object with a \"records\" list");
        return std::nullopt;
    }
    const json* records = r.Member(*doc, "", "records");
    if (!records) return std::nullopt;
    if (!records->is_array()) {
        r.Fail("records", "expected a list");
        return std::nullopt;
    }
    if (records->empty()) {
        r.Fail("records", "the list is empty; at least one record is needed");
        return std::nullopt;
    }
    std::vector<SingleEnvironmentValues> out;
    for (size_t i = 0; i < records->size(); ++i) {
        const std::string path = "records[" + std::to_string(i) + "].";
        const json& j = (*records)[i];
        // Skips just this entry so that later ones are still checked; the failure is already
        // latched.
        if (!j.is_object()) {
            r.Fail("records[" + std::to_string(i) + "]", "expected an object");
            continue;
        }
        SingleEnvironmentValues rec;
        ReadRecord(r, j, path, rec);
        out.push_back(std::move(rec));
    }
    // A single bad field in any record discards them all, so callers never get a record where a
    // default stands in for a rejected value.
    if (!r.ok()) return std::nullopt;
    return out;
}

// The result is never empty, since Parse refuses an empty list and the fallback holds one record.
std::vector<SingleEnvironmentValues> DifficultyData::Load() {
    std::shared_ptr<TextAsset> asset = Resources::Load<TextAsset>(ResourcePath);
    if (asset) {
        if (auto records = Parse(asset->text(), FileName)) return *records;
    }
    Log::Error(std::string(FileName) + ": not usable; playing with the built-in difficulty record");
    return {BuiltIn()};
}

// Does not pass through the Reader, so its range and order checks do not cover edits here. The
// braces fill members in declaration order, and fields not set, such as DoorMinY and PortalMinY,
// keep the struct's defaults.
SingleEnvironmentValues DifficultyData::BuiltIn() {
    SingleEnvironmentValues r;
    r.Name = "built-in";
    r.Crystal2Chance = {0.05f, 0.2f, 60};
    r.Crystal3Chance = {0.0f, 0.08f, 60};
    r.SpikeChance = {0.0f, 0.08f, 60};
    r.TurretChance = {0.0f, 0.04f, 60};
    r.ElevatorChance = {0.03f, 0.05f, 60};
    r.HighRiskHighRewardChance = {0.1f, 0.25f, 60};
    r.KeyMinY = 8;
    r.Generation = GenerationMetrics{3, 4, 7, 0.8f, 2.0f, 1, 2};
    r.ScrollSpeed = 0.25f;
    r.AllowedHazards.Spikes = true;
    r.AllowedHazards.Turret = true;
    return r;
}

}  // namespace gf
