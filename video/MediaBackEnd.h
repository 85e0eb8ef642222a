#pragma once

// The multimedia back end that Qt has loaded into this process. Qt 6.4 chooses one per process,
// when the first player is made, and tells which through no interface of its own: its plugin
// is looked for among the libraries mapped into the process.
enum class MediaBackEnd { Unknown, GStreamer, FFmpeg };

MediaBackEnd loadedMediaBackEnd();
