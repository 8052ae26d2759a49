#include "files/FileReplacer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>

namespace pl::files {

namespace {

constexpr int kMaxLinkDepth = 40;
constexpr int kNameAttempts = 16;
constexpr std::string_view kTempSuffix = ".tmp";
// Of the target's name, a temporary name holds at most this much, so it stays within the
// 255 bytes a name may have.
constexpr std::size_t kMaxNameInTemp = 200;

FileWriteResult failure(const char* step, int err)
{
    return FileWriteResult{false, std::string(step) + ": " + std::strerror(err)};
}

std::string parentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string temporaryName(const std::string& dir, const std::string& base)
{
    // Seeded once per thread: opening the system's source for every save costs more than the
    // save's own writes. A name taken already only means one more attempt (O_EXCL, linkat).
    thread_local std::mt19937_64 random = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random()));
    return dir + "/." + base.substr(0, kMaxNameInTemp) + "." + hex + std::string(kTempSuffix);
}

// A file that exceeds the process's file size limit must fail with EFBIG, not end the process
// half way through a save. A handler someone installed stays.
void ignoreFileSizeSignal()
{
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == SIG_DFL) {
        ::signal(SIGXFSZ, SIG_IGN);
    }
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool writeAllAt(int fd, std::string_view bytes, off_t at, int& err)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Runs the producer into fd from offset 0. Returns the size written, or -1 with err set (a
// write failed) or problem set (the producer gave up).
off_t produceInto(int fd, const ContentProducer& produce, int& err, std::string& problem)
{
    off_t size = 0;
    bool failed = false;
    problem = produce([&](std::string_view piece) {
        if (failed) return false;
        if (!writeAllAt(fd, piece, size, err)) {
            failed = true;
            return false;
        }
        size += static_cast<off_t>(piece.size());
        return true;
    });
    if (failed) {
        if (problem.empty()) problem = "write failed";
        return -1;
    }
    return problem.empty() ? size : -1;
}

FileWriteResult producerFailure(const std::string& problem)
{
    FileWriteResult r{false, problem};
    r.producerFailed = true;
    return r;
}

void syncDirectory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the data itself is synced already
    ::close(fd);
}

// Every save holds an exclusive lock on its temporary file for as long as the file exists, so
// a temporary file nobody holds is one a killed save left behind.
void removeStaleTemporaries(const std::string& dir, const std::string& base)
{
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    while (const dirent* e = ::readdir(d)) {
        if (!file_replacer::isTemporaryName(e->d_name, base)) continue;
        const std::string path = dir + "/" + e->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && sameFile(held, named)) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    ::closedir(d);
}

// The new content's file while it is written: unnamed (name empty) or a locked named file.
struct Temporary {
    int fd = -1;
    std::string name;
};

Temporary createTemporary(const std::string& dir, const std::string& base, bool allowUnnamed, int& err)
{
    Temporary t;
#ifdef O_TMPFILE
    if (allowUnnamed) {
        t.fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (t.fd >= 0) {
            ::flock(t.fd, LOCK_EX);  // nobody else can reach it yet
            return t;
        }
    }
#else
    (void)allowUnnamed;
#endif
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = temporaryName(dir, base);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            err = errno;
            if (err == EEXIST) continue;
            return t;
        }
        // Between the create and the lock another save may take the file for a stale one and
        // remove it: then the name no longer leads here, and we start again.
        struct stat held {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::lstat(name.c_str(), &named) == 0 && sameFile(held, named)) {
            t.fd = fd;
            t.name = name;
            return t;
        }
        ::close(fd);
        err = EEXIST;
    }
    return t;
}

void discard(Temporary& t)
{
    if (!t.name.empty()) ::unlink(t.name.c_str());
    if (t.fd >= 0) ::close(t.fd);
    t = Temporary{};
}

// The new file takes the owner, group and mode of the one it replaces; false when the system
// does not allow that.
bool takeOver(int fd, const struct stat& old)
{
    struct stat mine {};
    if (::fstat(fd, &mine) != 0) return false;
    if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Gives a complete unnamed file a name beside the target; false (errno in err) when it cannot.
bool nameTemporary(Temporary& t, const std::string& dir, const std::string& base, int& err)
{
    const std::string procPath = "/proc/self/fd/" + std::to_string(t.fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = temporaryName(dir, base);
        if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            t.name = name;
            return true;
        }
        err = errno;
        if (err != EEXIST) return false;
    }
    return false;
}

FileWriteResult writeInPlace(int fd, const ContentProducer& produce)
{
    int err = 0;
    std::string problem;
    const off_t size = produceInto(fd, produce, err, problem);
    if (size < 0) return err != 0 ? failure("write", err) : producerFailure(problem);
    if (::ftruncate(fd, size) != 0) return failure("truncate", errno);
    if (::fsync(fd) != 0) return failure("fsync", errno);
    return {};
}

}  // namespace

std::string file_replacer::resolveLinks(const std::string& path)
{
    std::string current = path;
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return current;
        target.resize(static_cast<std::size_t>(n));
        current = target.starts_with('/') ? target : parentOf(current) + "/" + target;
    }
    return current;  // a loop: the save refuses it below
}

bool file_replacer::isTemporaryName(std::string_view name, std::string_view targetName)
{
    targetName = targetName.substr(0, kMaxNameInTemp);
    const std::size_t prefix = targetName.size() + 2;  // ".<target>."
    if (name.size() <= prefix + kTempSuffix.size() || name[0] != '.' ||
        name.substr(1, targetName.size()) != targetName || name[prefix - 1] != '.' ||
        !name.ends_with(kTempSuffix)) {
        return false;
    }
    const std::string_view middle = name.substr(prefix, name.size() - prefix - kTempSuffix.size());
    return middle.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

FileWriteResult file_replacer::replace(const std::string& path, std::string_view bytes)
{
    return replace(path, [bytes](const PieceSink& put) {
        put(bytes);
        return std::string();
    });
}

FileWriteResult file_replacer::replace(const std::string& path, const ContentProducer& produce)
{
    ignoreFileSizeSignal();
    const std::string target = resolveLinks(path);
    const std::string dir = parentOf(target);
    const std::string base = nameOf(target);

    struct stat old {};
    bool exists = false;
    if (::lstat(target.c_str(), &old) == 0) {
        exists = true;
        if (S_ISLNK(old.st_mode)) return failure("open", ELOOP);
        if (S_ISDIR(old.st_mode)) return failure("open", EISDIR);
        if (!S_ISREG(old.st_mode)) return FileWriteResult{false, "open: not a regular file"};
    } else if (errno != ENOENT) {
        return failure("open", errno);
    }

    // Whether the file may be written at all is the system's to say, with its own words.
    int existing = -1;
    if (exists) {
        existing = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (existing < 0) return failure("open", errno);
    }
    struct Closer {
        int& fd;
        ~Closer()
        {
            if (fd >= 0) ::close(fd);
        }
    } closeExisting{existing};

    removeStaleTemporaries(dir, base);

    if (!exists || old.st_nlink == 1) {
        int err = 0;
        for (const bool allowUnnamed : {true, false}) {
            Temporary t = createTemporary(dir, base, allowUnnamed, err);
            if (t.fd < 0) {
                if (!exists) return failure("create", err);
                break;  // a directory that takes no new files: write in place
            }
            if (exists && !takeOver(t.fd, old)) {
                discard(t);
                break;  // the owner cannot be kept: write in place
            }
            std::string problem;
            err = 0;
            if (produceInto(t.fd, produce, err, problem) < 0) {
                discard(t);
                return err != 0 ? failure("write", err) : producerFailure(problem);
            }
            if (::fsync(t.fd) != 0) {
                err = errno;
                discard(t);
                return failure("fsync", err);
            }
            if (t.name.empty() && !nameTemporary(t, dir, base, err)) {
                discard(t);
                continue;  // no way to name an unnamed file here: once more with a named one
            }
            if (::rename(t.name.c_str(), target.c_str()) != 0) {
                err = errno;
                discard(t);
                return failure("rename", err);
            }
            ::close(t.fd);
            syncDirectory(dir);
            return {};
        }
        if (!exists) return failure("create", err);
    }
    return writeInPlace(existing, produce);
}

}  // namespace pl::files
