// gf_bake: bakes art/ into the game's assets folder.
//   gf_bake --art DIR --out DIR [--jobs N] [--only JOB]...   bake (all jobs, or the named ones)
//   gf_bake --art DIR --contact-sheet ENV OUT.png             sprites of ENV and every character
//   gf_bake --art DIR --write-manifest FILE                   regenerate art/MANIFEST.md
//   gf_bake --art DIR --list-jobs
// A malformed source prints "<file>:<line>: <problem>" and exits with status 1.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "Bake.h"

namespace {
int Usage() {
    std::fprintf(stderr,
                 "usage: gf_bake --art DIR --out DIR [--jobs N] [--only JOB]...\n"
                 "       gf_bake --art DIR --contact-sheet ENV OUT.png\n"
                 "       gf_bake --art DIR --write-manifest FILE\n"
                 "       gf_bake --art DIR --list-jobs\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    gf::bake::BakeOptions o;
    std::string sheetEnv, sheetOut, manifestOut;
    bool listJobs = false, quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error("missing value after " + a);
            return argv[++i];
        };
        try {
            if (a == "--art") o.artDir = next();
            else if (a == "--out") o.outDir = next();
            else if (a == "--jobs") o.jobs = std::stoi(next());
            else if (a == "--only") o.only.push_back(next());
            else if (a == "--contact-sheet") sheetEnv = next(), sheetOut = next();
            else if (a == "--write-manifest") manifestOut = next();
            else if (a == "--list-jobs") listJobs = true;
            else if (a == "--quiet") quiet = true;
            else return Usage();
        } catch (const std::exception&) {
            return Usage();
        }
    }
    if (o.artDir.empty()) return Usage();
    try {
        if (listJobs) {
            for (const std::string& j : gf::bake::JobNames(o.artDir)) std::printf("%s\n", j.c_str());
            return 0;
        }
        if (!sheetEnv.empty()) {
            gf::bake::WriteContactSheet(o.artDir, sheetEnv, sheetOut);
            return 0;
        }
        if (!manifestOut.empty()) {
            std::ofstream(manifestOut, std::ios::binary) << gf::bake::ManifestMarkdown(o.artDir);
            return 0;
        }
        if (o.outDir.empty()) return Usage();
        auto t0 = std::chrono::steady_clock::now();
        gf::bake::BakeResult r = gf::bake::RunBake(o);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!quiet)
            std::printf("gf_bake: %zu files, %zu names, %.1f KiB in %.1f s\n", r.files.size(), r.names.size(),
                        double(r.bytes) / 1024.0, s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gf_bake: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
