#pragma once

#include <QByteArrayView>
#include <QString>

// A cover every EPUB reader shows: JPEG, PNG or GIF (the image types every
// reader must know), not over 10 MiB, not over 4096 pixels on either side.
// Told from the file's own header, before anything is written.
inline constexpr qint64 MaxCoverBytes = 10 * 1024 * 1024;
inline constexpr int MaxCoverSide = 4096;

struct CoverImage
{
    enum class Problem { None, NotImage, TooLarge, TooManyPixels };
    Problem problem = Problem::NotImage;
    const char *mediaType = nullptr; // "image/jpeg", "image/png", "image/gif"
    const char *suffix = nullptr; // "jpg", "png", "gif"
    int width = 0;
    int height = 0;
};

CoverImage inspectCover(QByteArrayView bytes);
