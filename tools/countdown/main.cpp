// gf_countdown_pictures: draws the countdown's localized pictures into the assets folder.
//   gf_countdown_pictures --script art/countdown/pictures.json --common art/common.txt
//                         --fonts DIR --out DIR
// A malformed script or a missing font prints "gf_countdown_pictures: error: ..." and exits 1.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "CountdownPictures.h"

int main(int argc, char** argv) {
    std::string script, common, fonts, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--script") script = v;
        else if (a == "--common") common = v;
        else if (a == "--fonts") fonts = v;
        else if (a == "--out") out = v;
        else script.clear(), i = argc;
    }
    if (argc % 2 == 0 || script.empty() || common.empty() || fonts.empty() || out.empty()) {
        std::fprintf(stderr, "usage: gf_countdown_pictures --script FILE --common FILE --fonts DIR --out DIR\n");
        return 2;
    }
    try {
        const auto t0 = std::chrono::steady_clock::now();
        const gf::countdown::PicturesResult r = gf::countdown::BakePictures(script, common, fonts, out);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("gf_countdown_pictures: %zu pictures, %.1f KiB in %.1f s\n", r.files.size(),
                    double(r.bytes) / 1024.0, s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gf_countdown_pictures: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
