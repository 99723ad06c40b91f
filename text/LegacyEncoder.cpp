#include "LegacyEncoder.h"

bool LegacyEncoder::encode(QStringView text, QByteArray &out, qsizetype *unencodable)
{
    if (encodeRun(text, out))
        return true;
    if (unencodable)
        *unencodable = firstUnencodable(text);
    return false;
}

// Only after a refusal: the span known to hold the first bad character is
// halved until it is that character, which costs about one more pass over text.
qsizetype LegacyEncoder::firstUnencodable(QStringView text)
{
    QByteArray scratch;
    qsizetype lo = 0;
    qsizetype hi = text.size();
    const auto isPair = [&text](qsizetype at) {
        return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
    };
    while (hi - lo > 1 && !(hi - lo == 2 && isPair(lo))) {
        qsizetype mid = lo + (hi - lo) / 2;
        if (isPair(mid - 1)) // never between the halves of a pair
            mid = mid + 1 < hi ? mid + 1 : mid - 1;
        scratch.resize(0);
        if (encodeRun(text.sliced(lo, mid - lo), scratch))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}
