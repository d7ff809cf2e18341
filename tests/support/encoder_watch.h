#pragma once

// Watching the encoder (ffmpeg) that a converter of this test started.

#include "event_wait.h"
#include "platform/process_control.h"
#include "proc_stat.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QThread>

#include <functional>

#include <signal.h>
#include <unistd.h>

namespace vidmora::test {

// Running, and not merely a zombie waiting for its parent.
inline bool runningProcess(qint64 pid)
{
    ProcStat stat;
    return readProcStat(pid, &stat) && isRunning(stat);
}

// The thread ids of `pid` as /proc lists them (none once it is gone).
inline QStringList threadsOf(qint64 pid)
{
    return QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Whether every thread of `pid` has stopped (or the process is gone).
inline bool stoppedProcess(qint64 pid)
{
    for (const QString &thread : threadsOf(pid)) {
        ProcStat stat;
        if (readProcStat(thread.toLongLong(), &stat) && isRunning(stat) && stat.state != 'T' && stat.state != 't')
            return false;
    }
    return true;
}

// The children of `pid`, as the kernel lists them for each of its threads.
inline QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    for (const QString &thread : threadsOf(pid)) {
        QFile list(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(thread));
        if (list.open(QIODevice::ReadOnly))
            for (const QByteArray &word : list.readAll().simplified().split(' '))
                if (!word.isEmpty())
                    children << word.toLongLong();
    }
    return children;
}

// The children of this test named `name` (read from /proc/<pid>/comm).
inline QList<qint64> ownChildrenNamed(const QByteArray &name)
{
    QList<qint64> found;
    for (const qint64 child : childrenOf(::getpid())) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            found << child;
    }
    return found;
}

// Holds a converter and every process it started where they stand (SIGSTOP)
// until released. A test that stops a conversion holds it as soon as it has
// started and lets it go on only a moment at a time until it has begun its
// output: the conversion is then still running when the stop comes, however
// fast the encoder or slow the test. A signal that kills still ends a held
// process. Held processes are stopped jobs: should their process group lose
// its last parent elsewhere in the session meanwhile (the shell that started
// the run ending before it), the kernel sends the group SIGHUP, which ends the
// converter.
class ConverterHold {
public:
    explicit ConverterHold(qint64 converter)
        : m_converter(converter)
    {
        holdAll();
    }
    ~ConverterHold() { release(); }
    ConverterHold(const ConverterHold &) = delete;
    ConverterHold &operator=(const ConverterHold &) = delete;

    // The converter still runs, held in every thread.
    bool held() const { return m_holding && runningProcess(m_converter) && stoppedProcess(m_converter); }

    // Lets the held processes go on a moment at a time, holding them (and what
    // they started meanwhile) again after each, until `reached` holds; false
    // when the converter ended first.
    bool stepUntil(const std::function<bool()> &reached)
    {
        return waitUntil([&] {
            if (reached())
                return true;
            if (!runningProcess(m_converter))
                return true;
            release();
            QThread::msleep(2);
            holdAll();
            return false;
        }) && runningProcess(m_converter) && reached();
    }

    // Lets every held process go on; the ones that still are what was held.
    void release()
    {
        for (const ProcessId &p : std::as_const(m_held))
            if (running(p))
                ::kill(pid_t(p.pid), SIGCONT);
        m_held.clear();
        m_holding = false;
    }

private:
    // A parent is stopped before its children are listed, so that none it
    // starts meanwhile is missed.
    void holdAll()
    {
        m_holding = true;
        QList<qint64> todo{m_converter};
        while (!todo.isEmpty()) {
            const qint64 pid = todo.takeFirst();
            ProcStat stat;
            if (!readProcStat(pid, &stat) || !isRunning(stat) || ::kill(pid_t(pid), SIGSTOP) != 0)
                continue;
            m_held.append(ProcessId{pid, stat.startTime});
            waitUntil([pid] { return stoppedProcess(pid); });
            todo << childrenOf(pid);
        }
    }

    qint64 m_converter;
    QList<ProcessId> m_held;
    bool m_holding = false;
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
