#pragma once

// Watching the encoder (ffmpeg) that a converter of this test started.

#include "event_wait.h"
#include "platform/process_control.h"
#include "proc_stat.h"

#include <QDir>
#include <QStringList>

#include <functional>

#include <signal.h>

namespace vidmora::test {

// Running, and not merely a zombie waiting for its parent.
inline bool runningProcess(qint64 pid)
{
    ProcStat stat;
    return readProcStat(pid, &stat) && isRunning(stat);
}

// Whether every thread of `pid` has stopped (or the process is gone).
inline bool stoppedProcess(qint64 pid)
{
    const QStringList threads =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        ProcStat stat;
        if (readProcStat(thread.toLongLong(), &stat) && isRunning(stat) && stat.state != 'T' && stat.state != 't')
            return false;
    }
    return true;
}

// Holds a process where it stands (SIGSTOP) until it is released or the hold
// ends. A test that stops a conversion holds its encoder first: the conversion
// is then still running when the stop comes, however fast the encoder or slow
// the test. A stop signal that kills still ends a held process.
class ProcessHold {
public:
    explicit ProcessHold(qint64 pid)
        : m_pid(pid)
    {
        ProcStat stat;
        if (pid <= 0 || !readProcStat(pid, &stat) || !isRunning(stat) || ::kill(pid_t(pid), SIGSTOP) != 0)
            return;
        m_startTime = stat.startTime;
        m_held = waitUntil([pid] { return stoppedProcess(pid); });
    }
    ~ProcessHold() { release(); }
    ProcessHold(const ProcessHold &) = delete;
    ProcessHold &operator=(const ProcessHold &) = delete;

    // Stopped in every thread, still running.
    bool held() const { return m_held && runningProcess(m_pid); }

    // Lets it go on, when it is still the process that was held.
    void release()
    {
        ProcStat stat;
        if (!m_startTime.isEmpty() && readProcStat(m_pid, &stat) && stat.startTime == m_startTime)
            ::kill(pid_t(m_pid), SIGCONT);
        m_startTime.clear();
        m_held = false;
    }

private:
    qint64 m_pid;
    QByteArray m_startTime;
    bool m_held = false;
};

// The pid of the encoder that this test's converter started, once it runs;
// 0 when the conversion has `ended` first.
inline qint64 encoderOnceRunning(const std::function<bool()> &ended)
{
    auto pc = platform::makeProcessControl(platform::ProcessScope::OwnDescendants);
    qint64 encoder = 0;
    waitUntil([&] {
        for (const auto &e : pc->processList())
            if (e.exeFile == "ffmpeg")
                encoder = e.pid;
        return encoder != 0 || ended();
    });
    return encoder;
}

} // namespace vidmora::test
