// The libv4l2 functions of the camera code, loaded the first time a video device is
// opened: without a V4L2 camera the program never loads libv4l2 and its converters.
// Without the library a device cannot be opened (ENOSYS), as if the node were not there.
#include "platform/ondemand/OnDemandLibrary.h"

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <libv4l2.h>
#include <sys/mman.h>

namespace {

template <typename Function> Function v4l2(const char* name)
{
    return ortivue::onDemandFunction<Function>("v4l2", 0, name);
}

} // namespace

extern "C" {

int v4l2_open(const char* file, int flags, ...)
{
    static const auto real = v4l2<decltype(&v4l2_open)>("v4l2_open");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(file, flags, mode);
}

int v4l2_close(int fd)
{
    static const auto real = v4l2<decltype(&v4l2_close)>("v4l2_close");
    if (!real) {
        errno = EBADF;
        return -1;
    }
    return real(fd);
}

// Every request the camera code makes carries one pointer argument.
int v4l2_ioctl(int fd, unsigned long request, ...)
{
    static const auto real = v4l2<decltype(&v4l2_ioctl)>("v4l2_ioctl");
    va_list rest;
    va_start(rest, request);
    void* argument = va_arg(rest, void*);
    va_end(rest);
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd, request, argument);
}

void* v4l2_mmap(void* start, size_t length, int protection, int flags, int fd, int64_t offset)
{
    static const auto real = v4l2<decltype(&v4l2_mmap)>("v4l2_mmap");
    if (!real) {
        errno = ENOSYS;
        return MAP_FAILED;
    }
    return real(start, length, protection, flags, fd, offset);
}

int v4l2_munmap(void* start, size_t length)
{
    static const auto real = v4l2<decltype(&v4l2_munmap)>("v4l2_munmap");
    if (!real) {
        errno = EINVAL;
        return -1;
    }
    return real(start, length);
}

} // extern "C"
