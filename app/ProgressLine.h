#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringView>

#include <functional>

// The command line's progress line on a terminal: shown once a merge has
// lasted a while, rewritten in place, and ended so that what follows starts a
// line of its own, whichever way the merge ends.
class ProgressLine
{
public:
    enum class End {
        Merged, // the line shows the whole (100 %) and ends
        Stopped, // failed or interrupted: the line is cleared for the message
    };
    using Writer = std::function<void(const QString &text)>;

    explicit ProgressLine(Writer write, int delayMs = 1000);

    void update(qint64 done, qint64 total);
    void finish(End end);

private:
    void show(qint64 done, qint64 total);

    Writer m_write;
    int m_delayMs;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceShown;
    bool m_shown = false;
    int m_columns = 0; // of the line shown
    qint64 m_done = 0;
    qint64 m_total = 0;
};

// The columns a terminal gives text: two for each wide character (Chinese,
// full-width forms), one for the others.
int terminalColumns(QStringView text);
