// What one request leaves for the next: the focus, the converter's settings,
// "Play", the rows and the thumbnail. The window is shown and active, and keys
// go through the window as a keyboard's do, to whichever control has the focus.

#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "flv_media.h"

namespace vidmora::test {
namespace {

class FollowingRequestTest : public SampleVideoTest {
protected:
    // The window with scripted downloads and the real converter, shown and active.
    void makeActiveWindow(const QString &programFolder = QString())
    {
        makeWindow(Downloads::Fake, programFolder);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // A key pressed and released as the keyboard does it: the window hands it
    // to the control that has the focus.
    void key(Qt::Key k) { QTest::keyClick(window->windowHandle(), k); }
    QWidget *focus() const { return QApplication::focusWidget(); }

    static WatchPageFields video(const char *id, const char *title)
    {
        WatchPageFields fields;
        fields.videoId = QString::fromLatin1(id);
        fields.titleElement = QStringLiteral("Vidmora - ") + QString::fromLatin1(title);
        return fields;
    }
    QString flvOf(const char *title) const { return saveFolder() + u'/' + QString::fromLatin1(title) + QStringLiteral(".flv"); }

    // The page of `fields` through the page step, "Download" pressed with Space.
    void requestWithSpace(const WatchPageFields &fields)
    {
        serveWatchPage(fields);
        typeAddress(watchAddress(fields.videoId));
        statuses.clear();
        button("Command1")->setFocus();
        ASSERT_EQ(focus(), button("Command1"));
        key(Qt::Key_Space);
        ASSERT_TRUE(waitForPageDone()) << statuses.join(QLatin1Char('|')).toStdString();
    }

    // One video requested, downloaded and converted to its end.
    void convertOne(const WatchPageFields &fields)
    {
        requestWithSpace(fields);
        fakeDownloads.complete(flvOf("A Day at the Lake"), 6, m_flv);
        ASSERT_TRUE(waitUntilIdle()) << statuses.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(window->statusText(), readyText());
    }
};

TEST_F(FollowingRequestTest, SecondPageStepHandsTheFocusFromDownloadToCancelAndSpaceCancels)
{
    makeActiveWindow();
    convertOne({});
    ASSERT_FALSE(button("cmdCancel")->isEnabled()); // as after every conversion

    requestWithSpace(video("Second00001", "Second Clip"));
    EXPECT_FALSE(button("Command1")->isEnabled());
    EXPECT_EQ(focus(), button("cmdCancel")) << (focus() ? focus()->objectName().toStdString() : "no focus");

    // Space while the second video downloads cancels it; the program stays.
    key(Qt::Key_Space);
    EXPECT_EQ(endProgramCalls, 0);
    EXPECT_EQ(window->statusText(), readyText());
    EXPECT_EQ(list()->count(), 0);
    EXPECT_FALSE(fakeDownloads.cancels.isEmpty());
    EXPECT_TRUE(button("Command1")->isEnabled());
}

TEST_F(FollowingRequestTest, FocusStaysOnCancelWhenTheDownloadEndsIntoAConversion)
{
    makeActiveWindow();
    requestWithSpace({});
    ASSERT_EQ(focus(), button("cmdCancel"));

    // The batch ends and the conversion starts: "Cancel" stays, and so does its focus.
    fakeDownloads.complete(flvPath(), 6, m_flv);
    ASSERT_TRUE(window->IsConverting());
    ASSERT_EQ(focus(), button("cmdCancel")) << (focus() ? focus()->objectName().toStdString() : "no focus");
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([this] { return statuses.contains(QStringLiteral("Conversion cancelled")); }))
        << statuses.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(endProgramCalls, 0);
    EXPECT_EQ(QFileInfo(flvPath()).size(), m_flv.size());
}

// A conversion refused for want of the converter leaves no settings behind:
// the next profile sets only its own ("iPOD Nano (MP3)" sets no container),
// so a leftover "-f wav" would spoil it.
TEST_F(FollowingRequestTest, ARefusedStartLeavesNoSettingsToTheNextConversion)
{
    QTemporaryDir programFolder; // no converter in it yet
    makeActiveWindow(programFolder.path());
    child<QComboBox>("Combo1")->setCurrentText(QStringLiteral("WAVE Sound (WAV)"));
    requestWithSpace({});
    fakeDownloads.complete(flvPath(), 6, m_flv);
    ASSERT_EQ(window->statusText(), AVC::notFoundText());
    ASSERT_TRUE(button("Command1")->isEnabled());

    ASSERT_TRUE(QFile::link(converterProgram(), programFolder.filePath(QString::fromLatin1(AVC::kConverterName))));
    child<QComboBox>("Combo1")->setCurrentText(QStringLiteral("iPOD Nano (MP3)"));
    requestWithSpace(video("Second00001", "Second Clip"));
    fakeDownloads.complete(flvOf("Second Clip"), 6, m_flv);
    ASSERT_TRUE(waitUntilIdle()) << statuses.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->statusText(), readyText());
    EXPECT_EQ(probeFormat(saveFolder() + QStringLiteral("/Second Clip.mp3")), QStringLiteral("mp3"));
    EXPECT_FALSE(QFileInfo::exists(flvOf("Second Clip")));
    EXPECT_EQ(QFileInfo(flvPath()).size(), m_flv.size()); // the refused one's download is kept
}

// "Play" opens the last output where it was written only while the last
// download is that conversion's: after a later download that was cancelled
// in another folder it names that download in the folder box's folder, not
// the later name in the earlier folder (a file that never was).
TEST_F(FollowingRequestTest, PlayAfterALaterDownloadThatWasNotConvertedNamesThatDownload)
{
    makeActiveWindow();
    convertOne({});
    const QString firstOutput = saveFolder() + QStringLiteral("/A Day at the Lake.avi");
    ASSERT_TRUE(button("Button1")->isVisible());
    press("Button1");
    EXPECT_EQ(shell.opened.last(), firstOutput);

    QTemporaryDir other;
    child<QLineEdit>("Text1")->setText(other.path());
    press("Button1"); // the folder box changed, the last output did not
    EXPECT_EQ(shell.opened.last(), firstOutput);

    requestWithSpace(video("Second00001", "Second Clip"));
    press("cmdCancel");
    ASSERT_TRUE(button("Button1")->isVisible());
    press("Button1");
    EXPECT_EQ(shell.opened.last(), other.path() + QStringLiteral("/Second Clip.avi"));
}

// A conversion the converter could not be started for: the row keeps the
// text it showed, the download stays, and the next request takes the row's place.
enum class StartFailure { ConverterMissing, ConverterNotExecutable };

void PrintTo(StartFailure f, std::ostream *os)
{
    *os << (f == StartFailure::ConverterMissing ? "converter missing" : "converter not executable");
}

class RefusedStartTest : public FollowingRequestTest, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(RefusedStartTest, RowKeepsItsLastTextAndGivesWayToTheNextRequest)
{
    QTemporaryDir programFolder;
    if (GetParam() == StartFailure::ConverterNotExecutable) {
        ASSERT_TRUE(writeFile(programFolder.filePath(QString::fromLatin1(AVC::kConverterName)), "#!/bin/sh\n"));
    }
    makeActiveWindow(programFolder.path());
    QString rowAtRefusal;
    QObject::connect(window.get(), &main_window::Form1::statusLineChanged, window.get(), [&](const QString &text) {
        if (text.startsWith(QStringLiteral("Unable to ")))
            rowAtRefusal = list()->subItem(1, 2);
    });
    requestWithSpace({});
    fakeDownloads.progress(flvPath(), 5, 524288, 1048576);
    fakeDownloads.complete(flvPath(), 6, m_flv);
    ASSERT_TRUE(window->statusText().startsWith(QStringLiteral("Unable to "))) << window->statusText().toStdString();
    ASSERT_FALSE(rowAtRefusal.isEmpty());
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->subItem(1, 2), rowAtRefusal);
    EXPECT_EQ(QFileInfo(flvPath()).size(), m_flv.size());
    EXPECT_TRUE(button("Command1")->isEnabled());
    EXPECT_FALSE(window->IsConverting());

    requestWithSpace(video("Second00001", "Second Clip"));
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->subItem(1, 2), QStringLiteral("Pending..."));
}

INSTANTIATE_TEST_SUITE_P(FollowingRequest, RefusedStartTest,
                         ::testing::Values(StartFailure::ConverterMissing, StartFailure::ConverterNotExecutable),
                         [](const ::testing::TestParamInfo<StartFailure> &info) {
                             return std::string(info.param == StartFailure::ConverterMissing ? "ConverterMissing"
                                                                                              : "ConverterNotExecutable");
                         });

// The save folder changed while a request runs: its thumbnail goes where it
// was written, as its ".flv" does, and nothing is left in either folder.
enum class FolderChange { DuringTheDownload, DuringTheConversion, AfterACancel };

void PrintTo(FolderChange c, std::ostream *os)
{
    *os << (c == FolderChange::DuringTheDownload ? "during the download"
            : c == FolderChange::DuringTheConversion ? "during the conversion" : "after a cancel");
}

class ThumbnailFolderTest : public FollowingRequestTest, public ::testing::WithParamInterface<FolderChange> {};

TEST_P(ThumbnailFolderTest, ThumbnailGoesWhereItWasWritten)
{
    QTemporaryDir other;
    const QString otherThumb = other.filePath(QStringLiteral("fis.tmp"));
    makeActiveWindow();
    requestWithSpace({});
    ASSERT_TRUE(QFileInfo::exists(thumbPath()));
    auto *folderBox = child<QLineEdit>("Text1");
    switch (GetParam()) {
    case FolderChange::DuringTheDownload:
        folderBox->setText(other.path());
        fakeDownloads.complete(flvPath(), 6, m_flv);
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_FALSE(QFileInfo::exists(flvPath()));
        break;
    case FolderChange::DuringTheConversion:
        fakeDownloads.complete(flvPath(), 6, m_flv);
        ASSERT_TRUE(window->IsConverting());
        folderBox->setText(other.path());
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_FALSE(QFileInfo::exists(flvPath()));
        break;
    case FolderChange::AfterACancel:
        // "Cancel" leaves the thumbnail; the next request, into another folder, takes it away.
        press("cmdCancel");
        folderBox->setText(other.path());
        serveThumbnail(QStringLiteral("Second00001"));
        requestWithSpace(video("Second00001", "Second Clip"));
        EXPECT_TRUE(QFileInfo::exists(otherThumb)); // the next request's own
        break;
    }
    EXPECT_FALSE(QFileInfo::exists(thumbPath()));
    if (GetParam() != FolderChange::AfterACancel) {
        EXPECT_FALSE(QFileInfo::exists(otherThumb));
    }
}

INSTANTIATE_TEST_SUITE_P(FollowingRequest, ThumbnailFolderTest,
                         ::testing::Values(FolderChange::DuringTheDownload, FolderChange::DuringTheConversion,
                                           FolderChange::AfterACancel),
                         [](const ::testing::TestParamInfo<FolderChange> &info) {
                             switch (info.param) {
                             case FolderChange::DuringTheDownload: return std::string("DuringTheDownload");
                             case FolderChange::DuringTheConversion: return std::string("DuringTheConversion");
                             case FolderChange::AfterACancel: return std::string("AfterACancel");
                             }
                             return std::string();
                         });

} // namespace
} // namespace vidmora::test
