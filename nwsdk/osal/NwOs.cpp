#include "NwOs.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace nwos {

std::string IpcSuffix() {
    const char* s = std::getenv("AXIORA_NWSDK_IPC_SUFFIX");
    return s ? std::string(s) : std::string();
}

std::string IpcName(const std::string& base) { return "/" + base + IpcSuffix(); }

bool CheckOwnerOnly(int fd, std::size_t size, std::string* why) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        if (why) *why = std::string("fstat failed: ") + std::strerror(errno);
        return false;
    }
    const bool ok = st.st_uid == geteuid() && (st.st_mode & 077) == 0 && std::size_t(st.st_size) == size;
    if (!ok && why) {
        char b[160];
        std::snprintf(b, sizeof b, "owner %u, mode %04o, %lld bytes", unsigned(st.st_uid),
                      unsigned(st.st_mode & 07777), static_cast<long long>(st.st_size));
        *why = b;
    }
    return ok;
}

namespace {

// Opens or creates the object; fd >= 0 on success, created tells which.
int openOrCreateFd(const std::string& name, std::size_t size, bool* created, std::string* why) {
    for (int tries = 0; tries < 3; ++tries) {
        int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
        if (fd >= 0) {
            *created = false;
            return fd;
        }
        if (errno != ENOENT) break;
        fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            // The creation mode passes the umask; set it plainly.
            if (fchmod(fd, 0600) != 0 || ftruncate(fd, off_t(size)) != 0) {
                if (why) *why = std::string("cannot size it: ") + std::strerror(errno);
                close(fd);
                shm_unlink(name.c_str());
                return -1;
            }
            *created = true;
            return fd;
        }
        if (errno != EEXIST) break;
        // Someone created it between our two calls: open theirs.
    }
    if (why) *why = std::strerror(errno);
    return -1;
}

} // namespace

ShmOpen SharedMemory::OpenOrCreate(const std::string& name, std::size_t size, std::string* why) {
    Unmap();
    bool created = false;
    const int fd = openOrCreateFd(name, size, &created, why);
    if (fd < 0) return ShmOpen::Failed;
    if (!created && !CheckOwnerOnly(fd, size, why)) {
        close(fd);
        return ShmOpen::Refused;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    const int err = errno;
    close(fd);
    if (p == MAP_FAILED) {
        if (why) *why = std::string("mmap failed: ") + std::strerror(err);
        return ShmOpen::Failed;
    }
    data_ = p;
    size_ = size;
    if (created) std::memset(p, 0, size);
    return created ? ShmOpen::Created : ShmOpen::Opened;
}

void SharedMemory::Unmap() {
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

struct NamedMutex::Block {
    pthread_mutex_t mutex;
    std::atomic<uint32_t> ready;
};

bool NamedMutex::Open(const std::string& name, std::string* why) {
    Close();
    bool created = false;
    const int fd = openOrCreateFd(name, sizeof(Block), &created, why);
    if (fd < 0) return false;
    if (!created) {
        // The creator may still be sizing it: give it a moment, bounded.
        struct stat st {};
        for (int i = 0; i < 200 && fstat(fd, &st) == 0 && st.st_size == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!CheckOwnerOnly(fd, sizeof(Block), why)) {
            close(fd);
            return false;
        }
    }
    void* p = mmap(nullptr, sizeof(Block), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) {
        if (why) *why = std::string("mmap failed: ") + std::strerror(errno);
        return false;
    }
    auto* block = static_cast<Block*>(p);
    if (created) {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&block->mutex, &attr);
        pthread_mutexattr_destroy(&attr);
        block->ready.store(1, std::memory_order_release);
    } else {
        int i = 0;
        while (block->ready.load(std::memory_order_acquire) != 1 && i++ < 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (block->ready.load(std::memory_order_acquire) != 1) {
            if (why) *why = "never initialised";
            munmap(p, sizeof(Block));
            return false;
        }
    }
    block_ = block;
    existed_ = !created;
    return true;
}

void NamedMutex::Close() {
    if (block_) munmap(block_, sizeof(Block));
    block_ = nullptr;
    existed_ = false;
}

bool NamedMutex::Lock() {
    if (!block_) return false;
    const int rc = pthread_mutex_lock(&block_->mutex);
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(&block_->mutex);
        return true;
    }
    return rc == 0;
}

void NamedMutex::Unlock() {
    if (block_) pthread_mutex_unlock(&block_->mutex);
}

void UnlinkShm(const std::string& name) { shm_unlink(name.c_str()); }

} // namespace nwos
