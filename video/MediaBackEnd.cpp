#include "MediaBackEnd.h"

#include <QFile>

MediaBackEnd loadedMediaBackEnd()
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
