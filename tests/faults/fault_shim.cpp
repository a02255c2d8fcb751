// Faults injected into a program run by the tests, through LD_PRELOAD, so that the safe-write
// paths can be tried without a full file system or a kill at the right instant:
//   QUORRIN_FAULT_WRITE_LIMIT=N   writes to regular files stop after N bytes in all: the
//                                 write crossing the limit is short, later ones fail ENOSPC;
//   QUORRIN_FAULT_KILL_AT_RENAME=N  the N-th rename(2) kills the process (SIGKILL) before
//                                 it happens, as a kill between two renames would;
//   QUORRIN_FAULT_GATE=FIFO       flock(2) first adds a byte to FIFO.arrived, then reads one
//                                 byte from the FIFO: the test sees every process waiting
//                                 there and releases them all at the same instant.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

long long limit_from_environment(const char* name) {
    const char* text = getenv(name);
    return text != nullptr && *text != '\0' ? atoll(text) : -1;
}

long long written = 0;
long long renames = 0;

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    static ssize_t (*next)(int, const void*, size_t) = nullptr;
    if (next == nullptr) {
        next = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    }
    const long long limit = limit_from_environment("QUORRIN_FAULT_WRITE_LIMIT");
    struct stat st;
    if (limit >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (written >= limit) {
            errno = ENOSPC;
            return -1;
        }
        if (written + static_cast<long long>(size) > limit) {
            size = static_cast<size_t>(limit - written);
        }
        const ssize_t n = next(fd, data, size);
        if (n > 0) {
            written += n;
        }
        return n;
    }
    return next(fd, data, size);
}

int rename(const char* from, const char* to) noexcept {
    static int (*next)(const char*, const char*) = nullptr;
    if (next == nullptr) {
        next = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    }
    const long long kill_at = limit_from_environment("QUORRIN_FAULT_KILL_AT_RENAME");
    if (kill_at > 0 && ++renames == kill_at) {
        raise(SIGKILL);
    }
    return next(from, to);
}

int flock(int fd, int operation) noexcept {
    static int (*next)(int, int) = nullptr;
    if (next == nullptr) {
        next = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
    }
    const char* gate = getenv("QUORRIN_FAULT_GATE");
    if (gate != nullptr && *gate != '\0') {
        char arrived[4096];
        std::snprintf(arrived, sizeof arrived, "%s.arrived", gate);
        const int a = open(arrived, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (a >= 0) {
            [[maybe_unused]] const ssize_t n = write(a, "+", 1);
            close(a);
        }
        const int g = open(gate, O_RDONLY | O_CLOEXEC);
        char byte;
        if (g >= 0) {
            while (read(g, &byte, 1) < 0 && errno == EINTR) {
            }
            close(g);
        }
    }
    return next(fd, operation);
}

}  // extern "C"
