#pragma once

#include "Handover.h"

#include <QCoreApplication>
#include <QTemporaryDir>

// Keeps a suite's windows apart from the user's and from other suites': a
// runtime folder of its own (Linux; 0700, as the system makes it) and a
// session name of its own for each test, which the programs it starts inherit.
class HandoverFixture
{
public:
    HandoverFixture()
    {
#ifndef Q_OS_WIN
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
#endif
    }

    bool isValid() const
    {
        return m_runtime.isValid();
    }
    QString runtimeFolder() const
    {
        return m_runtime.path();
    }

    // A session no window has been in yet; its endpoint.
    QString newSession()
    {
        qputenv("QORAVIN_TXT_MERGER_SESSION",
            QByteArray(QCoreApplication::applicationName().toUtf8() + '-'
                + QByteArray::number(QCoreApplication::applicationPid()) + '-' + QByteArray::number(++m_sessions)));
        return Handover::sessionEndpoint();
    }

private:
    QTemporaryDir m_runtime;
    int m_sessions = 0;
};
