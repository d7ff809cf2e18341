// A video the user protected in the save folder, met on the whole road: the
// window runs as an ordinary user, whom a file's mode binds.

#include "window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

#include <unistd.h>

#include "ordinary_user.h"

namespace vidmora::test {
namespace {

using ProtectedVideoTest = WindowTest;

TEST_F(ProtectedVideoTest, AReadOnlyEarlierVideoKeepsItsBytesAndModeAndTheRowSaysTheDownloadFailed)
{
    // A video that converts well, so that nothing but the protection stops the road.
    const QByteArray flv = sampleFlv();
    if (flv.isEmpty())
        GTEST_SKIP() << "ffmpeg could not make the sample video";
    serveWatchPage();
    serveThumbnail();
    serveVideo(HttpFixtureServer::ok(flv, "video/x-flv"));

    // The save folder belongs to the user; the test's own folder lets them in.
    const OrdinaryUser user = ordinaryUser();
    ASSERT_TRUE(QFile::setPermissions(m_temp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                          | QFileDevice::ExeOther));
    ASSERT_TRUE(QDir().mkdir(saveFolder()));
    ASSERT_EQ(::chown(QFile::encodeName(saveFolder()).constData(), user.uid, user.gid), 0);

    const QByteArray earlier = "the video the user keeps";
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const ChildOutcome outcome = runAsOrdinaryUser(
        [&] {
            if (!writeFile(flvPath(), earlier) || !QFile::setPermissions(flvPath(), readOnly))
                return std::string("could not set up");
            makeWindow(Downloads::Real);
            typeAddress(watchAddress());
            pressDownload();
            if (!waitUntilIdle())
                return "not idle again: " + statuses.join(QLatin1Char('|')).toStdString();
            const bool converted = std::any_of(statuses.cbegin(), statuses.cend(), [](const QString &s) {
                return s.startsWith(QStringLiteral("Converting "));
            });
            return QStringList({QString::number(list()->count()), list()->subItem(1, 2), window->statusText(),
                                converted ? QStringLiteral("converted") : QStringLiteral("not converted"),
                                QString::number(box.shown.size())})
                .join(QLatin1Char('\n'))
                .toStdString();
        },
        std::chrono::minutes(2));
    ASSERT_TRUE(outcome.ran) << outcome.describe();
    EXPECT_EQ(QString::fromStdString(outcome.report),
              QStringList({QStringLiteral("1"), QStringLiteral("Error"), QStringLiteral("Download failed"),
                           QStringLiteral("not converted"), QStringLiteral("0")})
                  .join(QLatin1Char('\n')));
    EXPECT_EQ(readFile(flvPath()), earlier);
    EXPECT_EQ(QFile::permissions(flvPath()) & 0x7077, readOnly & 0x7077);
    // Nothing was converted or left beside it; only the thumbnail came.
    EXPECT_EQ(QDir(saveFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral("A Day at the Lake.flv"), QStringLiteral("fis.tmp")}));
}

} // namespace
} // namespace vidmora::test
