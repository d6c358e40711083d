/*
 * Preloaded into the tool by its tests (LD_PRELOAD) to make the system
 * calls fail that no file system can be made to fail at will:
 *   VARNEX_TEST_FAIL_CLOSE=TEXT  close() of a file whose path holds TEXT
 *                                closes it and then reports EIO;
 *   VARNEX_TEST_NO_TMPFILE=1     open() with O_TMPFILE fails with
 *                                EOPNOTSUPP, as on a file system without it;
 *   VARNEX_TEST_REWRITE=PATH     the first lseek() on PATH (the tool going
 *                                back for its second reading) first changes
 *                                the file's last digit in place and puts
 *                                back its times: same size, same times.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int close(int fd)
{
    static int (*real_close)(int);
    if (real_close == NULL)
        real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
    const char *text = getenv("VARNEX_TEST_FAIL_CLOSE");
    char link[64], target[4096];
    ssize_t n = -1;
    if (text != NULL && *text != '\0') {
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        n = readlink(link, target, sizeof target - 1);
    }
    int result = real_close(fd);
    if (n > 0) {
        target[n] = '\0';
        if (strstr(target, text) != NULL) {
            errno = EIO;
            return -1;
        }
    }
    return result;
}

static int refuse_tmpfile(int flags)
{
    const char *no = getenv("VARNEX_TEST_NO_TMPFILE");
    return no != NULL && *no == '1' && (flags & O_TMPFILE) == O_TMPFILE;
}

/* The mode argument, which open() has only with O_CREAT or O_TMPFILE. */
#define MODE_OF(flags, mode)                                                                                         \
    do {                                                                                                             \
        if ((flags) & (O_CREAT | O_TMPFILE)) {                                                                       \
            va_list arguments;                                                                                       \
            va_start(arguments, flags);                                                                              \
            (mode) = (mode_t)va_arg(arguments, int);                                                                 \
            va_end(arguments);                                                                                       \
        }                                                                                                            \
    } while (0)

int open(const char *path, int flags, ...)
{
    static int (*real_open)(const char *, int, ...);
    if (real_open == NULL)
        real_open = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
    mode_t mode = 0;
    MODE_OF(flags, mode);
    if (refuse_tmpfile(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real_open(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    mode_t mode = 0;
    MODE_OF(flags, mode);
    return open(path, flags, mode);
}

static void rewrite_in_place(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0 || st.st_size < 2)
        return;
    int fd = open(path, O_RDWR);
    if (fd < 0)
        return;
    char digit;
    if (pread(fd, &digit, 1, st.st_size - 2) == 1) {
        digit = digit == '1' ? '2' : '1';
        if (pwrite(fd, &digit, 1, st.st_size - 2) != 1)
            abort();
    }
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(fd, times);
    close(fd);
}

off_t lseek(int fd, off_t offset, int whence)
{
    static off_t (*real_lseek)(int, off_t, int);
    static int done;
    if (real_lseek == NULL)
        real_lseek = (off_t(*)(int, off_t, int))dlsym(RTLD_NEXT, "lseek");
    const char *path = getenv("VARNEX_TEST_REWRITE");
    if (path != NULL && !done && whence == SEEK_SET) {
        char link[64], target[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, target, sizeof target - 1);
        if (n > 0) {
            target[n] = '\0';
            if (strcmp(target, path) == 0) {
                done = 1;
                rewrite_in_place(path);
            }
        }
    }
    return real_lseek(fd, offset, whence);
}

off_t lseek64(int fd, off_t offset, int whence) { return lseek(fd, offset, whence); }
