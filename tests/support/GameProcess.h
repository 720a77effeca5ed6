#pragma once
// Runs the built game executable as a child process, for the tests of its command line.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace gf::testing {

inline const std::string kGameExe = std::string(GF_BUILD_DIR) + "/gloopfall";

struct GameRun {
    int code = -1;    // the exit code; -1 when the game did not exit normally or could not start
    std::string out;  // standard output and standard error together
};

// `args` go through the shell as they stand (callers pass paths without spaces).
inline GameRun RunGame(const std::string& args) {
    GameRun r;
    FILE* p = popen((kGameExe + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace gf::testing
