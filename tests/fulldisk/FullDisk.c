/* A disk that fills up, for the files of one path. Preloaded into a program under test:
 *   ORV_FULL_PATH  files whose path starts with this are on the full disk: a directory with
 *                  its slash takes in the unnamed files made there (O_TMPFILE, as QSaveFile does)
 *   ORV_FULL_ROOM  bytes the disk still takes, for all those files together (default 0);
 *                  the write that reaches the end stops short, the next fails with ENOSPC
 *   ORV_FULL_SYNC  "EIO": syncing such a file fails with EIO, as a disk that lost the data
 * Everything else goes to the C library unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long long g_room = -1; /* -1: not read yet */

static int onFullDisk(int fd)
{
    const char* prefix = getenv("ORV_FULL_PATH");
    if (!prefix || !*prefix)
        return 0;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    return strncmp(path, prefix, strlen(prefix)) == 0;
}

static long long room(void)
{
    if (__atomic_load_n(&g_room, __ATOMIC_SEQ_CST) < 0) {
        const char* text = getenv("ORV_FULL_ROOM");
        long long value = text ? atoll(text) : 0;
        long long unread = -1;
        __atomic_compare_exchange_n(&g_room, &unread, value < 0 ? 0 : value, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    }
    return __atomic_load_n(&g_room, __ATOMIC_SEQ_CST);
}

ssize_t write(int fd, const void* data, size_t size)
{
    static ssize_t (*next)(int, const void*, size_t);
    if (!next)
        next = (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (size == 0 || !onFullDisk(fd))
        return next(fd, data, size);
    long long left = room();
    for (;;) {
        if (left == 0) {
            errno = ENOSPC;
            return -1;
        }
        const long long take = (long long)size < left ? (long long)size : left;
        if (__atomic_compare_exchange_n(&g_room, &left, left - take, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
            const ssize_t written = next(fd, data, (size_t)take);
            if (written >= 0 && written < take)
                __atomic_add_fetch(&g_room, take - written, __ATOMIC_SEQ_CST);
            return written;
        }
    }
}

/* Syncs fd through the C library's call of that name, unless the disk is to lose it. */
static int syncUnlessLost(int fd, const char* name, int (**next)(int))
{
    const char* mode = getenv("ORV_FULL_SYNC");
    if (mode && strcmp(mode, "EIO") == 0 && onFullDisk(fd)) {
        errno = EIO;
        return -1;
    }
    if (!*next)
        *next = (int (*)(int))dlsym(RTLD_NEXT, name);
    return (*next)(fd);
}

int fsync(int fd)
{
    static int (*next)(int);
    return syncUnlessLost(fd, "fsync", &next);
}

int fdatasync(int fd)
{
    static int (*next)(int);
    return syncUnlessLost(fd, "fdatasync", &next);
}
