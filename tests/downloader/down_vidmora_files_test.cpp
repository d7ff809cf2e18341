// What a finished download leaves on disk, and what the control reports when
// the target cannot take it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "file_size_limit.h"
#include "ordinary_user.h"
#include "scripted_control.h"
#include "test_files.h"

using vidmora::test::fileContent;
using vidmora::test::FileSizeLimit;
using vidmora::test::writeFile;

namespace {

// Adds three things to the scripted-control base fixture: a one-step download helper, a listing of
// the target folder, and the event list that every failed download is expected to produce.
class DownVidmoraFiles : public vidmora::test::ScriptedControlTest {
protected:
    // Starts one download to `file` and completes it with `body`.
    void download(const QString &file, const QByteArray &body)
    {
        // Every download here uses the same URL, so a test's result depends only on the target
        // path and the body passed in.
        control.BeginDownload(QStringLiteral("http://www.vidsite.example/get_video.php?video_id=v&t=t"), file);
        service.complete(file, 6, body);
    }

    // Hidden files are listed too, so a leftover partial file whose name starts with a dot would
    // still show up. Folders are left out, which is why "a-folder" never appears in these lists.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

    // What the control reports for a download whose target `path` cannot take it.
    static QStringList failedOutcome(const QString &path)
    {
        // The events come in this order: finalizing, an error naming the target, cancelling, then
        // the end of the batch with the target after the bar. For the path "/t/x.flv", the last
        // event is "AllComplete [|/t/x.flv]".
        return {QStringLiteral("Stage Finalizing"), QStringLiteral("Error ") + path, QStringLiteral("Stage Cancelling"),
                QStringLiteral("AllComplete [|") + path + QLatin1Char(']')};
    }
};

} // namespace

TEST_F(DownVidmoraFiles, AnExistingLongerFileEndsUpHoldingTheDownloadOnly)
{
    const QString file = target(QStringLiteral("clip.flv"));
    // The old file is 4096 bytes and the download is 9, so any old bytes left past the new end
    // would show up in the comparison below.
    ASSERT_TRUE(writeFile(file, QByteArray(4096, 'o')));
    download(file, "new bytes");
    EXPECT_EQ(fileContent(file), QByteArray("new bytes"));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("clip.flv")})) << "nothing is left beside the target";
    EXPECT_EQ(log.outcome().first(), QStringLiteral("Stage Finalizing"));
    // "new bytes" is 9 bytes long, which gives "Complete 9".
    EXPECT_EQ(log.outcome().at(1), QStringLiteral("Complete 9 ") + file);
}

TEST_F(DownVidmoraFiles, AnEmptyDownloadLeavesAnEmptyFile)
{
    const QString file = target(QStringLiteral("empty.flv"));
    ASSERT_TRUE(writeFile(file, "old"));
    // An empty body still has to replace "old", not leave it or skip creating the file.
    download(file, QByteArray());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(fileContent(file), QByteArray());
    EXPECT_EQ(log.batches, 1);
}

// Targets the download cannot reach: reported as failures and listed at the end of the batch.
TEST_F(DownVidmoraFiles, AnUnwritableTargetIsAFailureNotACompletion)
{
    struct Case {
        const char *what;
        QString path;
    };
    // The folder is made before the cases run, so "folder in the way" names an existing directory
    // rather than a missing path.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a-folder")));
    const QList<Case> cases{
        {"missing folder", target(QStringLiteral("no-such-folder/clip.flv"))},
        {"folder in the way", target(QStringLiteral("a-folder"))},
        {"empty path", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The log is cleared for each case, so the outcome holds only that case's events.
        log.lines.clear();
        download(c.path, "payload");
        EXPECT_EQ(log.outcome(), failedOutcome(c.path));
    }
    // A failed download must neither remove nor replace the folder that stood in its way.
    EXPECT_TRUE(QFileInfo(target(QStringLiteral("a-folder"))).isDir());
    EXPECT_EQ(entries(), QStringList()) << "no partial file anywhere";
}

TEST_F(DownVidmoraFiles, ANameHoldingANulIsAFailureAndTouchesNoOtherFile)
{
    // Cut at the NUL, the name would be a file the user already has.
    ASSERT_TRUE(writeFile(target(QStringLiteral(".bashrc")), "mine"));
    // The NUL sits inside the QString. A path cut at that character would name the existing
    // .bashrc.
    const QString file = target(QStringLiteral(".bashrc")) + QChar(0) + QStringLiteral(" tail.flv");
    download(file, "payload");
    EXPECT_EQ(log.outcome(), failedOutcome(file));
    EXPECT_EQ(fileContent(target(QStringLiteral(".bashrc"))), QByteArray("mine"));
    EXPECT_EQ(entries(), QStringList({QStringLiteral(".bashrc")})) << "no partial file anywhere";
}

TEST_F(DownVidmoraFiles, AFolderWithoutWritePermissionIsAFailure)
{
    // Run by a user the folder's mode binds, which the superuser is not.
    vidmora::test::OrdinaryUserDir home;
    ASSERT_TRUE(home.isValid());
    const QString locked = QString::fromStdString(home.filePath("locked"));
    const QString file = locked + QStringLiteral("/clip.flv");
    const vidmora::test::ChildOutcome child = vidmora::test::runAsOrdinaryUser([&] {
        // The owner may read and enter the folder but not write to it. If setup fails, the
        // returned text does not split into the two expected lines, so the size check below fails.
        if (!QDir().mkdir(locked) || !QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner))
            return std::string("no locked folder");
        download(file, "payload");
        // The second event of the outcome, and the last event.
        return (log.outcome().value(1) + QLatin1Char('\n') + log.lines.value(log.lines.size() - 1)).toStdString();
    });
    ASSERT_TRUE(child.ran) << child.describe();
    // The child sends back only text. Its two lines, joined with a newline there, are split apart
    // here.
    const QStringList seen = QString::fromStdString(child.report).split(QLatin1Char('\n'));
    ASSERT_EQ(seen.size(), 2) << child.describe();
    EXPECT_EQ(seen.at(0), QStringLiteral("Error ") + file);
    EXPECT_EQ(seen.at(1), QStringLiteral("AllComplete [|") + file + QLatin1Char(']'));
    // A folder that refuses writes must leave no target file behind.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no partial file";
}

TEST_F(DownVidmoraFiles, AnEarlierFileTheUserMadeReadOnlyIsAFailureAndKeepsItsBytesAndMode)
{
    // Run by a user the file's mode binds, which the superuser is not. The
    // folder stays writable: only the file itself is protected.
    struct Case {
        const char *what;
        QFileDevice::Permissions mode;
    };
    const auto readAll = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const Case cases[] = {
        {"read-only for everyone", readAll},
        {"read-only, readable by its owner alone", QFileDevice::ReadOwner},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vidmora::test::OrdinaryUserDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = QString::fromStdString(home.filePath("clip.flv"));
        const vidmora::test::ChildOutcome child = vidmora::test::runAsOrdinaryUser([&] {
            // A setup failure returns text that cannot equal the expected outcome, so the
            // comparison below reports it.
            if (!writeFile(file, "the earlier video") || !QFile::setPermissions(file, c.mode))
                return std::string("could not set up");
            log.lines.clear();
            download(file, "the new download");
            return log.outcome().join(QLatin1Char('\n')).toStdString();
        });
        ASSERT_TRUE(child.ran) << child.describe();
        EXPECT_EQ(child.report, failedOutcome(file).join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(fileContent(file), QByteArray("the earlier video"));
        // The mask keeps Qt's owner, group and other bits and drops the "User" bits, which depend
        // on who runs the check. For example, ReadOwner (0x4000) survives the mask, while ReadUser
        // (0x0400) is cleared.
        EXPECT_EQ(QFile::permissions(file) & 0x7077, c.mode & 0x7077);
        EXPECT_EQ(QDir(QString::fromStdString(home.path())).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("clip.flv")}))
            << "no partial file";
    }
}

TEST_F(DownVidmoraFiles, AFullDiskIsAFailureAndLeavesTheOldFileAsItWas)
{
    const QString file = target(QStringLiteral("clip.flv"));
    ASSERT_TRUE(writeFile(file, "the old content"));
    const QString other = target(QStringLiteral("other.flv"));
    {
        // The braces end `full` before the files are read back and listed.
        FileSizeLimit full(4096);
        ASSERT_TRUE(full.ok());
        // Both downloads begin before either completes, so they share one batch. Only the failed
        // file appears after the bar at the end.
        control.BeginDownload(QStringLiteral("http://h/a"), file);
        control.BeginDownload(QStringLiteral("http://h/b"), other);
        // This body is 256 KiB, far above the 4096 given to the limit. "small fits" is 10 bytes,
        // which gives "Complete 10".
        service.complete(file, 6, QByteArray(256 * 1024, 'x'));
        service.complete(other, 6, "small fits");
    }
    EXPECT_EQ(fileContent(file), QByteArray("the old content"));
    EXPECT_EQ(fileContent(other), QByteArray("small fits"));
    EXPECT_EQ(log.outcome(),
              QStringList({QStringLiteral("Stage Finalizing"), QStringLiteral("Error ") + file, QStringLiteral("Stage Finalizing"),
                           QStringLiteral("Complete 10 ") + other, QStringLiteral("Stage Cancelling"),
                           QStringLiteral("Stage Cancelling"), QStringLiteral("AllComplete [|") + file + QLatin1Char(']')}));
    // Exactly the two targets remain, with no temporary file beside them.
    EXPECT_EQ(entries(), QStringList({QStringLiteral("clip.flv"), QStringLiteral("other.flv")}));
}

TEST_F(DownVidmoraFiles, AnOverwrittenFileKeepsItsModeAndALinkKeepsLeadingToIt)
{
    const QString real = target(QStringLiteral("real.flv"));
    const QString link = target(QStringLiteral("link.flv"));
    ASSERT_TRUE(writeFile(real, "old old old"));
    // The owner may read and write, and the group may read. The download must keep these bits on
    // the file the link leads to.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(real, mode));
    ASSERT_TRUE(QFile::link(real, link));

    // The download goes through the link. The link must stay a link, and the file it points to
    // gets the five bytes of "fresh", which gives "Complete 5".
    download(link, "fresh");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileContent(real), QByteArray("fresh"));
    EXPECT_EQ(QFile::permissions(real) & 0x7077, mode & 0x7077);
    EXPECT_EQ(log.outcome().at(1), QStringLiteral("Complete 5 ") + link);
}
