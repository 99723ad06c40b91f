#pragma once

#include <QString>
#include <QStringView>

// Whether a Chinese text is written in Simplified or Traditional characters,
// from the characters that exist in only one of the two: of the most frequent
// characters whose forms differ (这/這, 说/說, 们/們, 发/發…, about 150 pairs
// taken from OpenCC's character dictionaries where each form converts only to
// the other), it counts those of each side.
class ScriptTally
{
public:
    void add(QStringView text);
    qint64 simplified() const { return m_simplified; }
    qint64 traditional() const { return m_traditional; }
    // Enough seen to decide.
    bool certain() const { return m_simplified + m_traditional >= 100; }
    // "zh-TW" where Traditional characters are the more, else "zh-CN" (also
    // for a text with neither).
    QString language() const;

private:
    qint64 m_simplified = 0;
    qint64 m_traditional = 0;
};
