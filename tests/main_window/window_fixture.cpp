/*
 * Gives the main-window tests a real window wired to a loopback HTTP fixture, with fake message
 * box, shell and downloads, plus helpers that make test media with ffmpeg and read it back with
 * ffprobe. A test first sets the site's responses with the serve helpers and then calls makeWindow
 * once. Every status-line write after construction is gathered in statuses, and the wait helpers
 * poll that list and the controls until the window reaches a given point of its page road.
 * runStandardPageRoad strings these steps together up to the queued row.
 */
#include "window_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

namespace vidmora::test {

// Paints a 120x90 image in the given colour with a white 40x30 block at (20,20), so the picture is
// not flat, and encodes it as JPEG at quality 90 in memory.
QByteArray thumbnailJpeg(const QColor &color)
{
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.fillRect(20, 20, 40, 30, Qt::white);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

QByteArray sampleFlv()
{
    // Cached for the whole run, because each call would otherwise start ffmpeg again.
    static QByteArray cached;
    static bool made = false;
    if (made)
        return cached;
    // Set before ffmpeg runs, so a failed attempt is not retried: every later call returns the
    // same empty array.
    made = true;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("sample.flv"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=160x120:rate=15"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=22050"), QStringLiteral("-t"),
                  QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("flv"), QStringLiteral("-c:a"),
                  QStringLiteral("libmp3lame"), QStringLiteral("-ar"), QStringLiteral("22050"), out});
    // A timeout or a non-zero exit leaves cached empty, which SampleVideoTest takes as its cue to
    // skip.
    if (!ffmpeg.waitForFinished(kSafetyNetMs) || ffmpeg.exitCode() != 0)
        return cached;
    // Read before returning, while the temporary directory that holds the file still exists.
    cached = readFile(out);
    return cached;
}

QString probeFormat(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=format_name"), QStringLiteral("-of"),
                 QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    // A file ffprobe cannot read, or a hung probe, gives an empty string rather than a partial
    // answer.
    if (!probe.waitForFinished(kSafetyNetMs) || probe.exitCode() != 0)
        return QString();
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// Both host maps need the fixture server's port, which works because site is declared before them
// and is already listening.
WindowTest::WindowTest()
    : siteMap(kSiteHost, site.port())
    , imageMap(kImageHost, site.port())
{
}

WindowTest::~WindowTest()
{
    // The window goes first, while the download service it was given (real or fake) is still
    // alive.
    window.reset();
    realDownloads.reset();
}

void WindowTest::makeWindow(Downloads downloads, const QString &programFolder)
{
    main_window::Form1Setup setup;
    setup.wsc = std::make_unique<DGSwsHTTP>(platform::createTcpSocket(), kSiteHost);
    // Kept before setup is moved into the window, since the pointer is no longer reachable after
    // that.
    pageClient = setup.wsc.get();
    if (downloads == Downloads::Real) {
        realDownloads = std::make_unique<platform::QtAsyncDownloadService>(std::chrono::milliseconds(30000));
        setup.downloadService = realDownloads.get();
    } else {
        setup.downloadService = &fakeDownloads;
    }
    setup.messageBox = &box;
    setup.shell = &shell;
    setup.programFolder = programFolder.isEmpty() ? QStringLiteral(VIDMORA_TEST_BIN_DIR) : programFolder;
    setup.saveFolder = saveFolder();
    // Only the folders above the save folder are made here; the save folder itself is left to the
    // window.
    if (!folderAbove.isEmpty())
        QDir().mkpath(m_temp.path() + folderAbove);
    setup.siteHost = kSiteHost;
    setup.siteDomain = kSiteDomain;
    setup.imageHost = kImageHost;
    setup.makerHost = kMakerHost;
    // Tests run side by side: the driver may only end converters this test started.
    setup.makeConverter = [](platform::Timer &timer1, const QString &converterPath) {
        return std::make_unique<AVC>(timer1, converterPath,
                                     platform::makeProcessControl(platform::ProcessScope::OwnDescendants),
                                     kMakerHost);
    };
    setup.endProgram = [this] { ++endProgramCalls; };
    // Runs after every default is filled in, so a test can replace any field, including the hooks
    // above.
    if (adjustSetup)
        adjustSetup(setup);
    window = std::make_unique<main_window::Form1>(std::move(setup));
    // Connected after construction, so status lines written while the window is built are not
    // recorded.
    QObject::connect(window.get(), &main_window::Form1::statusLineChanged, window.get(),
                     [this](const QString &text) { statuses.append(text); });
    window->show();
}

HttpFixtureServer::Response WindowTest::pageResponse(const QByteArray &bytes, int status)
{
    HttpFixtureServer::Response page =
        status == 200 ? HttpFixtureServer::ok(bytes, "text/html") : HttpFixtureServer::status(status, bytes);
    // With 700-byte pieces and 20 ms pauses, a 2100-byte page arrives in three pieces about 40 ms
    // apart.
    page.chunkSize = 700;
    page.pauseMs = 20;
    return page;
}

namespace {
const QString kProgressLead = QStringLiteral("Please Wait... Receiving Vidmora buffers ... ");
}

QStringList WindowTest::progressStatuses() const
{
    QStringList progress;
    for (const QString &s : statuses)
        if (s.startsWith(kProgressLead))
            progress << s;
    return progress;
}

QString WindowTest::pageProgress(qsizetype bytes)
{
    // The first number is one less than the total, so pageProgress(700) gives "... 699 Bytes
    // Received: 700".
    return kProgressLead + QString::number(bytes - 1) + QStringLiteral(" Bytes Received: ") + QString::number(bytes);
}

void WindowTest::serveWatchPage(const WatchPageFields &fields, int pageStatus)
{
    // The page client asks with the absolute address in its request line.
    site.setResponse(("http://" + kSiteHost + "/watch").toLatin1(), pageResponse(watchPage(fields).toLatin1(), pageStatus));
}

void WindowTest::serveThumbnail(const QString &videoId)
{
    // Keyed by path alone, unlike the watch page, because the thumbnail request carries only the
    // path.
    site.setResponse(("/vi/" + videoId + "/default.jpg").toLatin1(), HttpFixtureServer::ok(thumbnailJpeg(), "image/jpeg"));
}

void WindowTest::serveVideo(const HttpFixtureServer::Response &response)
{
    site.setResponse("/get_video.php", response);
}

QString WindowTest::watchAddress(const QString &videoId) const
{
    return QStringLiteral("http://") + kSiteHost + QStringLiteral("/watch?v=") + videoId;
}

void WindowTest::typeAddress(const QString &text)
{
    auto *box = child<QLineEdit>("txturl");
    box->setFocus();
    // Selecting everything and pressing Backspace clears any earlier text, so the address is typed
    // into an empty box one key at a time.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

void WindowTest::press(const char *buttonName)
{
    QWidget *b = button(buttonName);
    // A failed assertion returns from this function, so a disabled button is never clicked.
    ASSERT_TRUE(b->isEnabled()) << buttonName;
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
}

void WindowTest::pressDownload() { press("Command1"); }

bool WindowTest::waitForPageDone(int ms)
{
    return waitUntil([this] { return statuses.contains(QStringLiteral("Downloading ...")); }, ms);
}

bool WindowTest::runStandardPageRoad(int pageStatus)
{
    serveWatchPage({}, pageStatus);
    serveThumbnail();
    // The responses are set before the window is built, as makeWindow requires.
    makeWindow(Downloads::Fake);
    typeAddress(watchAddress());
    pressDownload();
    return waitForPageDone();
}

bool WindowTest::waitUntilIdle(int ms)
{
    // "Download" is disabled from the end of the page road until the window is idle again.
    return waitUntil([this] { return statuses.contains(QStringLiteral("Downloading ..."))
                                  && button("Command1")->isEnabled() && !window->IsConverting(); },
                     ms);
}

} // namespace vidmora::test
