/*
 * Gives each converter-driver test a temporary folder, a driver on its own timer, and an ordered
 * record of the driver's signals. makeDriver hands the driver a probe that writes into the shared
 * log. The test's onConverting hook runs only after the Converting tick has been recorded. The
 * exit code is captured inside the Complete handler. Tests write converter scripts with
 * fakeConverter and then wait on the event list with waitForComplete.
 */
#pragma once

#include "converter/avc.h"

#include "event_wait.h"
#include "fake_converter.h"
#include "test_files.h"
#include "process_control_probe.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vidmora::test {

// A driver on its own timer, with a probe around the real process control, and
// the events it raised in order ("Converting", "Complete", "Error: <text>").
class AvcFixture : public ::testing::Test {
protected:
    // Passed as the driver's last argument; the tests see it at the end of error texts such as
    // "... - maker.test".
    static constexpr char kMaker[] = "maker.test";

    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::unique_ptr<AVC> makeDriver(const QString &converterPath)
    {
        auto avc = std::make_unique<AVC>(timer, converterPath, std::make_unique<ProcessControlProbe>(log),
                                         QString::fromLatin1(kMaker));
        // The tick is logged before the hook runs, so a hook may cancel or release the driver.
        QObject::connect(avc.get(), &AVC::Converting, [this] {
            events << QStringLiteral("Converting");
            if (onConverting)
                onConverting();
        });
        QObject::connect(avc.get(), &AVC::Complete, [this, a = avc.get()] {
            events << QStringLiteral("Complete");
            // Read inside the handler, before a start made from another Complete handler can
            // change it.
            exitAtComplete = a->ExitCode();
        });
        QObject::connect(avc.get(), &AVC::ErrorEvent,
                         [this](QString &message) { events << QStringLiteral("Error: ") + message; });
        return avc;
    }

    // A converter script in the test's folder.
    QString fakeConverter(const QString &body, const QString &folder = QStringLiteral("bin"))
    {
        return writeFakeConverter(dir.path() + u'/' + folder, body);
    }

    // Returns false if no Complete is recorded within ms.
    bool waitForComplete(int ms = kSafetyNetMs)
    {
        return waitUntil([this] { return events.contains(QStringLiteral("Complete")); }, ms);
    }

    qsizetype count(const QString &event) const { return events.count(event); }

    platform::Timer timer;
    QTemporaryDir dir;
    // Shared with the probe that the driver owns, so the log stays readable after the driver is
    // released.
    std::shared_ptr<ProcessControlProbe::Log> log = std::make_shared<ProcessControlProbe::Log>();
    QStringList events;
    // Stays -99 until a Complete has been seen.
    int exitAtComplete = -99;
    std::function<void()> onConverting;
};

} // namespace vidmora::test
