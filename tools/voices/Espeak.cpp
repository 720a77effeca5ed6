/*
 * Starts the speech program as a child process, waits for it to end and accepts the run only if it
 * left a WAV behind. The call blocks its thread for the whole run.
 */
#include "Espeak.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace gf::voices {

bool RunEspeak(const EspeakRequest& r) {
    // Drop any WAV from an earlier run, or the size check at the end could accept a stale file.
    std::remove(r.wavFile.c_str());
    const std::string speed = std::to_string(r.speed), pitch = std::to_string(r.pitch);
    // -b 1: the text file is UTF-8. -z: no trailing sentence pause (we trim anyway).
    std::vector<std::string> args = {r.program, "-b", "1", "-z", "-v", r.voice, "-s", speed, "-p", pitch,
                                     "-w", r.wavFile, "-f", r.textFile};
    // These pointers reach into the strings of args, so args must stay unchanged until the spawn
    // call returns.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, r.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // A signal can interrupt the wait; only other errors give up.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    struct stat st {};
    // A plain PCM WAV header takes 44 bytes, so a file that size holds no samples.
    return stat(r.wavFile.c_str(), &st) == 0 && st.st_size > 44;
}

}  // namespace gf::voices
