/*
 * Wraps POSIX file calls and std::filesystem so that failures come back as results instead of
 * exceptions. Writing goes through a temporary file that replaces the target only once its bytes
 * are on disk; reading loads a regular file up to a size limit. Both loops cope with partial
 * transfers and interrupted calls. No state is kept between calls.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Log.h"

namespace gf {
namespace fs = std::filesystem;

namespace {

// "a.txt" gives ".", "/a.txt" gives "/" and "x/y/a.txt" gives "x/y", so the result is never empty
// for a path without a doubled leading slash.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may accept fewer bytes than asked, so the loop continues from done. On failure
        // errno is left for the caller.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool Files::WriteAtomic(const std::string& path, std::string_view bytes) {
    const std::string dir = ParentOf(path);
    if (!CreateDirectories(dir)) {
        Log::Error("Files: cannot create folder \"" + dir + "\" for \"" + path + "\"");
        return false;
    }
    // The temporary file sits in the target's folder because rename cannot cross filesystems. The
    // pid separates processes only, so writes to one path within a process must not overlap.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("Files: cannot write \"" + temp + "\": " + std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    // errno is saved at once, since the close and unlink below may overwrite it.
    int err = ok ? 0 : errno;
    // The data must be on disk before the rename, or a crash could leave the new name on
    // incomplete content.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Log::Error("Files: writing \"" + path + "\" failed: " + std::strerror(err));
        return false;
    }
    // The rename itself must reach the disk too.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place, so a folder that cannot be opened is not reported as a
    // failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::optional<std::string> Files::Read(const std::string& path, size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // The size check comes before the buffer is allocated. Bytes appended after this point are not
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;  // shrank meanwhile
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(done);
    return out;
}

bool Files::Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool Files::IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Files::Remove(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    return errno == ENOENT;
}

bool Files::Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool Files::CreateDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // The error code is ignored and the folder itself checked instead, so one that already exists
    // counts as success.
    fs::create_directories(path, ec);
    return IsDirectory(path);
}

std::vector<std::string> Files::List(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error ends the loop but keeps the names gathered so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An empty side adds no slash. "a/" with "/b" gives "a/b", so a leading slash in b does not make
// the result absolute.
std::string Files::Join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    if (out.back() == '/' && b.front() == '/')
        out.pop_back();
    else if (out.back() != '/' && b.front() != '/')
        out.push_back('/');
    out.append(b);
    return out;
}

}  // namespace gf
