#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// A broken invariant ends the run the way a crash does, so that libFuzzer
// keeps the input and CI fails.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

inline bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result is taken as a QString.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Takes bytes off the front of the fuzzer's input to steer a run.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size) : m_data(reinterpret_cast<const char *>(data), qsizetype(size)) {}
    bool atEnd() const { return m_data.isEmpty(); }
    unsigned byte()
    {
        if (m_data.isEmpty())
            return 0;
        const unsigned b = uchar(m_data.front());
        m_data = m_data.sliced(1);
        return b;
    }
    // Up to n bytes.
    QByteArrayView take(qsizetype n)
    {
        const QByteArrayView taken = m_data.first(std::min(n, m_data.size()));
        m_data = m_data.sliced(taken.size());
        return taken;
    }
    QByteArrayView rest()
    {
        const QByteArrayView all = m_data;
        m_data = {};
        return all;
    }

private:
    QByteArrayView m_data;
};
