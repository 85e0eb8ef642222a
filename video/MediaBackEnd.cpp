#include "MediaBackEnd.h"

#include <QFile>

#include <atomic>

namespace {

MediaBackEnd mappedMediaBackEnd()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return MediaBackEnd::Unknown;
    // A procfs file tells no size: it is read to its end, not by its size.
    const QByteArray mapped = maps.readAll();
    if (mapped.contains("libgstreamermediaplugin"))
        return MediaBackEnd::GStreamer;
    if (mapped.contains("libffmpegmediaplugin"))
        return MediaBackEnd::FFmpeg;
    return MediaBackEnd::Unknown;
}

} // namespace

// A plugin once loaded stays for the life of the process: it is looked for until it is found.
MediaBackEnd loadedMediaBackEnd()
{
    static std::atomic<MediaBackEnd> found{MediaBackEnd::Unknown};
    if (found.load() == MediaBackEnd::Unknown)
        found.store(mappedMediaBackEnd());
    return found.load();
}
