/*
 * Tracks names in one folder from inotify events. A change puts a name in writing_, a close after
 * writing or a move in puts it in closed_, and a delete or move out drops it. The nonblocking
 * descriptor is read from the event loop through a socket notifier, and changed() fires once per
 * batch that named any file.
 */
#include "platform/files/WriteCloseWatch.h"

#include <QFile>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace ortivue {

WriteCloseWatch::WriteCloseWatch(const QString& folder, QObject* parent)
    : QObject(parent)
{
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // On any failure no notifier exists, so no event is ever read.
    if (fd_ < 0)
        return;
    watch_ = inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                               IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE);
    if (watch_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WriteCloseWatch::readEvents);
}

WriteCloseWatch::~WriteCloseWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void WriteCloseWatch::forget(const QString& name)
{
    writing_.remove(name);
    closed_.remove(name);
}

void WriteCloseWatch::readEvents()
{
    alignas(inotify_event) char buffer[16384];
    bool any = false;
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each record is the header plus len name bytes, padding included; records about the
            // folder itself have len 0 and are skipped.
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->len == 0)
                continue;
            const QString name = QFile::decodeName(event->name);
            if (event->mask & IN_MODIFY) {
                writing_.insert(name);
                closed_.remove(name);
            }
            if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
                writing_.remove(name);
                closed_.insert(name);
            }
            if (event->mask & (IN_MOVED_FROM | IN_DELETE))
                forget(name);
            any = true;
        }
    }
    if (any)
        emit changed();
}

} // namespace ortivue
