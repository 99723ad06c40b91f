#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a JPEG through libjpeg. Returns a null image for data that is not a
// complete, valid JPEG; never ends the process (libjpeg's default would).
QImage decodeJpeg(const QByteArray &data);
