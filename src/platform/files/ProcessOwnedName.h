#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ortivue {

// Temporary files and folders that a start-up sweep may meet while another workstation is
// still using them carry the host and the process that made them, so the sweep can tell
// a leftover of an ended process from work in progress.

// "<host>.<pid>": this process on this host, as it goes into a name. The host keeps only
// letters, digits, '-' and '_' (dots become '_'), so the tag splits back unambiguously.
QString processOwnerTag();

struct ProcessOwner {
    QString host;
    qint64 pid = 0;
};

// Reads back a tag written by processOwnerTag(); nothing for any other text.
std::optional<ProcessOwner> parseProcessOwnerTag(const QString& tag);

// How old a temporary of another host (or one without an owner) must be before a sweep takes
// it: no filing or copy takes anywhere near this long, and a clock that differs between
// hosts by minutes does not matter.
inline constexpr qint64 kForeignLeftoverAgeSeconds = 24 * 60 * 60;

// Whether a temporary last written at `lastWritten` is a leftover that nobody running owns:
// on this host, when its process has ended (or the process now holding that id started
// after the file was written); on another host or without an owner, when it is older than
// kForeignLeftoverAgeSeconds at `now`. This process's own temporaries are never leftovers.
bool isLeftoverOfEndedProcess(const std::optional<ProcessOwner>& owner, const QDateTime& lastWritten,
                              const QDateTime& now);

} // namespace ortivue
