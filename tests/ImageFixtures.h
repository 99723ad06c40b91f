#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// A picture of one colour, as a file of that format holds it (PNG, BMP; JPEG
// where Qt has its plugin, which the static Qt for Windows lacks).
inline QByteArray imageBytes(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
