// The download service over real HTTP on loopback.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <chrono>

#include "byte_pattern.h"
#include "event_wait.h"
#include "http_fixture_server.h"
#include "loopback_peer.h"
#include "platform/async_download_qt.h"
#include "scoped_host.h"

using namespace std::chrono_literals;
using vidmora::platform::AsyncProp;
using vidmora::platform::QtAsyncDownloadService;
using vidmora::test::HttpFixtureServer;
using vidmora::test::pattern;
using vidmora::test::ScopedHost;
using vidmora::test::waitUntil;

namespace {

// Every bounded wait below uses this one value; the test at 294 instead calls waitUntil with its
// default bound.
constexpr int kWaitMs = vidmora::test::kSafetyNetMs;

// Every notification of a service, with the thread it arrived on.
struct ReadLog {
    // Without a context object, Qt runs these lambdas on whichever thread emits the signal, so
    // offThread catches any notification sent from a thread other than the application's main
    // thread.
    explicit ReadLog(QtAsyncDownloadService &service)
    {
        QObject::connect(&service, &QtAsyncDownloadService::AsyncReadProgress, [this](const AsyncProp &p) {
            progress.append(p);
            // The flag is only ever or-ed, so a single notification from another thread keeps it
            // true for the rest of the test.
            offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        });
        QObject::connect(&service, &QtAsyncDownloadService::AsyncReadComplete, [this](const AsyncProp &p) {
            completions.append(p);
            offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        });
    }
    // Progress statuses with repeats of 5 folded into one.
    QList<qint32> statuses() const
    {
        // Only a 5 that directly follows a kept 5 is dropped; other repeats stay. For example 11,
        // 2, 4, 5, 5, 5, 6 becomes 11, 2, 4, 5, 6, while 5, 4, 5 is kept as it is.
        QList<qint32> out;
        for (const AsyncProp &p : progress) {
            if (!(p.StatusCode == 5 && !out.isEmpty() && out.last() == 5))
                out.append(p.StatusCode);
        }
        return out;
    }
    // One completion is enough; tests that start several reads wait on completions.size() instead.
    bool done() const { return !completions.isEmpty(); }

    // Each notification is kept whole and in arrival order, so tests can check its name, counts
    // and value after the read ends.
    QList<AsyncProp> progress;
    QList<AsyncProp> completions;
    bool offThread = false;
};

// Collects the Qt warnings raised while it lives.
class WarningLog final {
public:
    // s_current is set before the handler goes in, so a message raised as soon as it is installed
    // already finds this log. Only one WarningLog can be current at a time.
    WarningLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog()
    {
        // The earlier handler is put back before s_current is cleared, so no message reaches
        // handle with a dangling log.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList warnings() const
    {
        // The lock matches the one in handle, which may append from another thread while this copy
        // is taken.
        QMutexLocker lock(&m_mutex);
        return m_warnings;
    }

private:
    // Messages may come from any thread.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // Only warnings are collected; every other message type is just passed on below.
        if (s_current && type == QtWarningMsg) {
            QMutexLocker lock(&s_current->m_mutex);
            s_current->m_warnings.append(text);
        }
        // Messages still reach the earlier handler, so they show up in the test output as they
        // would without this log.
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, text);
    }
    static inline WarningLog *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    // Mutable so that the const warnings() can still lock it.
    mutable QMutex m_mutex;
    QStringList m_warnings;
};

} // namespace

TEST(QtAsyncDownloadService, ReadsAChunkedBodyWithItsStagesInOrderAndTheOriginalHostLine)
{
    HttpFixtureServer server;
    // 300000 bytes in 64 KiB pieces 20 ms apart come as four full pieces and one of 37856 bytes,
    // which is enough for several stage-5 notifications.
    const QByteArray body = pattern(300000);
    HttpFixtureServer::Response r = HttpFixtureServer::ok(body);
    r.chunkSize = 64 * 1024;
    r.pauseMs = 20;
    server.setResponse("/get_video.php", r);
    // For as long as site lives, requests for this host name reach the fixture server's port,
    // while the URL and the Host line keep the name.
    ScopedHost site(QStringLiteral("www.vidsite.example"), server.port());

    QtAsyncDownloadService service;
    ReadLog log(service);
    // An empty optional means the read started; the 16 in the options asks for a fresh copy, which
    // shows up as Cache-Control: no-cache at 141.
    const auto failure = service.AsyncRead(QStringLiteral("http://www.vidsite.example/get_video.php?video_id=abc&t=tok"), 2,
                                           QStringLiteral("/save/clip.flv"), 16);
    ASSERT_FALSE(failure.has_value());
    // Notifications are delivered later through the event loop, never from inside AsyncRead.
    EXPECT_TRUE(log.progress.isEmpty()) << "the start returns before any notification";
    ASSERT_TRUE(waitUntil([&] { return log.done(); }, kWaitMs));

    EXPECT_FALSE(log.offThread);
    // Folded, the stages run 11, 2, 4, then one 5 for all the body pieces, then 6; stage 6 also
    // arrives as a progress notification before the completion.
    EXPECT_EQ(log.statuses(), QList<qint32>({11, 2, 4, 5, 6}));
    ASSERT_EQ(log.completions.size(), 1);
    const AsyncProp &done = log.completions.first();
    EXPECT_EQ(done.PropertyName, QStringLiteral("/save/clip.flv"));
    EXPECT_EQ(done.StatusCode, 6);
    EXPECT_EQ(done.BytesMax, body.size());
    EXPECT_EQ(done.BytesRead, body.size());
    // Only the completion carries the body; every progress notification has an empty Value, as the
    // loop below checks.
    EXPECT_TRUE(done.Value == body);
    for (const AsyncProp &p : log.progress) {
        EXPECT_EQ(p.PropertyName, QStringLiteral("/save/clip.flv"));
        if (p.StatusCode == 4 || p.StatusCode == 5 || p.StatusCode == 6) {
            // The total is known from stage 4 on, once the head with its Content-Length has
            // arrived.
            EXPECT_EQ(p.BytesMax, body.size());
        }
        EXPECT_TRUE(p.Value.isEmpty());
    }
    // This counts the raw progress list, before statuses() folds the repeats.
    EXPECT_GE(std::count_if(log.progress.begin(), log.progress.end(), [](const AsyncProp &p) { return p.StatusCode == 5; }), 2)
        << "the body came in several pieces";

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    // The request line keeps the path and query exactly as given, and the Host line names the
    // site, not the loopback address it was sent to.
    EXPECT_EQ(requests[0].requestLine, QByteArray("GET /get_video.php?video_id=abc&t=tok HTTP/1.1"));
    EXPECT_EQ(requests[0].host(), QByteArray("www.vidsite.example"));
    EXPECT_EQ(requests[0].header("Cache-Control"), QByteArray("no-cache"));
    // A finished read no longer counts as running.
    EXPECT_EQ(service.runningReads(), 0);
}

TEST(QtAsyncDownloadService, WithoutTheFreshOptionTheRequestAsksForNoFreshCopy)
{
    HttpFixtureServer server;
    server.setResponse("/f", HttpFixtureServer::ok("x"));
    QtAsyncDownloadService service;
    ReadLog log(service);
    // Options 0 instead of 16: the request must then carry no Cache-Control header at all.
    ASSERT_FALSE(service.AsyncRead(server.url(QStringLiteral("/f")).toString(), 2, QStringLiteral("f"), 0).has_value());
    ASSERT_TRUE(waitUntil([&] { return log.done(); }, kWaitMs));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].header("Cache-Control").isEmpty());
    // The URL names the server by address and port, so the Host line carries both.
    EXPECT_EQ(server.requests()[0].host(), QByteArray("127.0.0.1:") + QByteArray::number(server.port()));
}

TEST(QtAsyncDownloadService, ABodyWithoutAnnouncedLengthHasNoTotal)
{
    HttpFixtureServer server;
    HttpFixtureServer::Response r = HttpFixtureServer::ok(pattern(50000));
    // Without Content-Length the body ends only when the server closes, so the service never
    // learns a total.
    r.contentLength = false;
    r.chunkSize = 10000;
    r.pauseMs = 5;
    server.setResponse("/n", r);
    QtAsyncDownloadService service;
    ReadLog log(service);
    ASSERT_FALSE(service.AsyncRead(server.url(QStringLiteral("/n")).toString(), 2, QStringLiteral("n"), 16).has_value());
    ASSERT_TRUE(waitUntil([&] { return log.done(); }, kWaitMs));
    EXPECT_EQ(log.completions[0].StatusCode, 6);
    // A BytesMax of 0 stands for an unknown total, both in the completion and in every progress
    // notification.
    EXPECT_EQ(log.completions[0].BytesMax, 0);
    EXPECT_TRUE(log.completions[0].Value == pattern(50000));
    for (const AsyncProp &p : log.progress)
        EXPECT_EQ(p.BytesMax, 0);
}

TEST(QtAsyncDownloadService, FollowsRedirectsThroughTheHostMap)
{
    HttpFixtureServer server;
    ScopedHost site(QStringLiteral("www.vidsite.example"), server.port());
    ScopedHost cdn(QStringLiteral("cdn.vidsite.example"), server.port());
    // A relative Location stays on the host of the request that got it; the absolute one moves to
    // the cdn name, which also maps to this server.
    server.setResponse("/get_video.php", HttpFixtureServer::redirect(303, "/hop?x=1"));
    server.setResponse("/hop", HttpFixtureServer::redirect(302, "http://cdn.vidsite.example/file.flv"));
    server.setResponse("/file.flv", HttpFixtureServer::ok("the video"));
    QtAsyncDownloadService service;
    ReadLog log(service);
    ASSERT_FALSE(service.AsyncRead(QStringLiteral("http://www.vidsite.example/get_video.php?video_id=1"), 2, QStringLiteral("v"), 16)
                     .has_value());
    ASSERT_TRUE(waitUntil([&] { return log.done(); }, kWaitMs));
    EXPECT_EQ(log.completions[0].StatusCode, 6);
    EXPECT_EQ(log.completions[0].Value, QByteArray("the video"));
    EXPECT_EQ(server.requestLines(), QList<QByteArray>({"GET /get_video.php?video_id=1 HTTP/1.1", "GET /hop?x=1 HTTP/1.1",
                                                        "GET /file.flv HTTP/1.1"}));
    // The first two requests carry the site's name and the last one the cdn's, so each hop's Host
    // line follows its own URL.
    EXPECT_EQ(server.hostLines(), QList<QByteArray>({"www.vidsite.example", "www.vidsite.example", "cdn.vidsite.example"}));
    // Each redirect adds one stage 3, so two redirects give two 3s between stage 2 and stage 4.
    EXPECT_EQ(log.statuses(), QList<qint32>({11, 2, 3, 3, 4, 5, 6}));
}

TEST(QtAsyncDownloadService, TransfersThatGoWrongEndWithFailure)
{
    HttpFixtureServer server;
    // The ten targets cover error statuses, a reset, a short body, silence, a stall, a redirect
    // loop, a redirect to another scheme and a refused connection; each must end with status 0.
    server.setResponse("/missing", HttpFixtureServer::status(404, "no"));
    server.setResponse("/broken", HttpFixtureServer::status(500, "oops"));
    HttpFixtureServer::Response reset = HttpFixtureServer::ok(pattern(200000));
    reset.cutAfter = 50000;
    reset.cut = HttpFixtureServer::Response::Cut::Reset;
    server.setResponse("/reset", reset);
    HttpFixtureServer::Response resetUnannounced = reset; // only the reset tells this body is cut short
    resetUnannounced.contentLength = false;
    server.setResponse("/reset-unannounced", resetUnannounced);
    HttpFixtureServer::Response shortBody = HttpFixtureServer::ok(pattern(200000));
    shortBody.cutAfter = 50000;
    server.setResponse("/short", shortBody);
    // A silent response sends nothing at all, so only the inactivity bound can end the read.
    HttpFixtureServer::Response silent;
    silent.silent = true;
    server.setResponse("/silent", silent);
    HttpFixtureServer::Response stalls = HttpFixtureServer::ok(pattern(200000));
    // After 1000 bytes the server goes quiet without closing, so this read too can end only
    // through the inactivity bound.
    stalls.cutAfter = 1000;
    stalls.cut = HttpFixtureServer::Response::Cut::Silence;
    server.setResponse("/stalls", stalls);
    // Redirecting to itself never reaches a body, so the read has to end after some count of
    // redirects.
    server.setResponse("/loop", HttpFixtureServer::redirect(302, "/loop"));
    server.setResponse("/toftp", HttpFixtureServer::redirect(302, "ftp://127.0.0.1/x"));

    // Nothing listens on this port, so the connection is refused.
    const vidmora::test::ClosedLoopbackPort closed;
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x").arg(closed.port());
    const QList<QString> targets{server.url(QStringLiteral("/missing")).toString(), server.url(QStringLiteral("/broken")).toString(),
                                 server.url(QStringLiteral("/reset")).toString(),   server.url(QStringLiteral("/reset-unannounced")).toString(),
                                 server.url(QStringLiteral("/short")).toString(),
                                 server.url(QStringLiteral("/silent")).toString(),  server.url(QStringLiteral("/stalls")).toString(),
                                 server.url(QStringLiteral("/loop")).toString(),    server.url(QStringLiteral("/toftp")).toString(),
                                 refused};
    // A short inactivity bound keeps the silent cases quick.
    QtAsyncDownloadService service(1500ms);
    ReadLog log(service);
    // Each target is also used as the read's name, so a failed expectation names the case it comes
    // from.
    for (const QString &t : targets)
        ASSERT_FALSE(service.AsyncRead(t, 2, t, 16).has_value()) << t.toStdString();
    ASSERT_TRUE(waitUntil([&] { return log.completions.size() == targets.size(); }, kWaitMs));
    for (const AsyncProp &p : log.completions) {
        EXPECT_EQ(p.StatusCode, 0) << p.PropertyName.toStdString();
        EXPECT_TRUE(p.Value.isEmpty()) << p.PropertyName.toStdString();
    }
    for (const AsyncProp &p : log.progress)
        EXPECT_NE(p.StatusCode, 6) << p.PropertyName.toStdString();
    EXPECT_EQ(service.runningReads(), 0);
}

TEST(QtAsyncDownloadService, TakesTheBodyAsItsHeadFramesIt)
{
    // Raw responses from a peer that plays them byte for byte, in pieces.
    struct Case {
        const char *name;
        QList<QByteArray> pieces;
        bool reset;
        qint32 status;
        QByteArray body;
    };
    // The first chunk carries an extension after the semicolon and the body ends with a trailer
    // field, so the parser must skip both.
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                               "5;note=x\r\nhello\r\n"
                               "7\r\n, world\r\n"
                               "0\r\nX-Trailer: y\r\n\r\n";
    const Case cases[] = {
        {"chunked, split everywhere", vidmora::test::LoopbackPeer::split(chunked, 3), false, 6, "hello, world"},
        {"chunked, reset before the last chunk", {chunked.left(chunked.indexOf("0\r\n"))}, true, 0, {}},
        {"chunked, closed before the last chunk", {chunked.left(chunked.indexOf("0\r\n"))}, false, 0, {}},
        {"chunked, closed inside the trailer", {chunked.left(chunked.indexOf("X-Trailer"))}, false, 6, "hello, world"},
        {"interim answer first", {"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc"}, false, 6, "abc"},
        {"bytes past the length are not taken", {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"}, false, 6, "abc"},
        {"head in pieces", vidmora::test::LoopbackPeer::split("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody", 2), false, 6, "body"},
        {"no content", {"HTTP/1.1 204 No Content\r\n\r\n"}, false, 6, {}},
        // No body follows these, whatever length their head names.
        {"no content with a length past the counts",
         {"HTTP/1.1 204 No Content\r\nContent-Length: 3000000000\r\n\r\n"}, false, 6, {}},
        {"not modified with a length past the counts",
         {"HTTP/1.1 304 Not Modified\r\nContent-Length: 3000000000\r\n\r\n"}, false, 6, {}},
        {"not modified with two lengths",
         {"HTTP/1.1 304 Not Modified\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n"}, false, 6, {}},
        {"a length past the counts", {"HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\nabc"}, false, 0, {}},
        {"two different lengths", {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"}, false, 0, {}},
        {"no status line", {"hello there\r\n\r\nbody"}, false, 0, {}},
        {"closed inside the head", {"HTTP/1.1 200 OK\r\nContent-Le"}, false, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // As in the other tests, the second field spaces the pieces, the third closes the
        // connection after the last piece and the fourth makes that end a reset.
        vidmora::test::LoopbackPeer peer(vidmora::test::LoopbackPeer::Script{c.pieces, 2, true, c.reset});
        QtAsyncDownloadService service;
        ReadLog log(service);
        ASSERT_FALSE(service.AsyncRead(QStringLiteral("http://127.0.0.1:%1/v").arg(peer.port()), 2, QStringLiteral("v"), 16).has_value());
        ASSERT_TRUE(waitUntil([&] { return log.done(); }, kWaitMs));
        // Closing inside the trailer still succeeds because the zero-size chunk has already ended
        // the body. 204 and 304 never have a body whatever their length says. Lengths past 2^31-1,
        // conflicting lengths and a missing status line all fail.
        EXPECT_EQ(log.completions[0].StatusCode, c.status);
        EXPECT_EQ(log.completions[0].Value, c.body);
        EXPECT_EQ(service.runningReads(), 0);
    }
}

TEST(QtAsyncDownloadService, EndsAtOnceWhileThePeerKeepsTheConnectionOpen)
{
    // The peer sends its pieces and then neither closes nor sends more for as
    // long as it lives, and the inactivity bound is far off: each read must
    // end on what it was sent, never on a close or on the time-out.
    const auto filler = [](qsizetype bytes) {
        // Each line is about 100 bytes; lines are added until their total reaches at least the
        // size asked for, so the result may run slightly past it.
        QByteArray lines;
        for (int i = 0; lines.size() < bytes; ++i)
            lines += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(90, 'f') + "\r\n";
        return lines;
    };
    // One whole chunk already sent, so a later case can fail or end inside the chunked body
    // itself.
    const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n";
    struct Case {
        const char *name;
        QList<QByteArray> pieces;
        qint32 status;
        QByteArray body;
    };
    const Case cases[] = {
        {"a head without an end fails past 64 KiB",
         vidmora::test::LoopbackPeer::split("HTTP/1.1 200 OK\r\n" + filler(80 * 1024), 4096), 0, {}},
        {"a head just short of 64 KiB is read",
         vidmora::test::LoopbackPeer::split("HTTP/1.1 200 OK\r\n" + filler(60 * 1024) + "Content-Length: 3\r\n\r\nabc", 4096),
         6, "abc"},
        {"a chunk-size line past its bound fails at that line",
         vidmora::test::LoopbackPeer::split(chunkedHead + QByteArray(8 * 1024, '0'), 1024), 0, {}},
        {"a chunked body ends at the end of its trailer", {chunkedHead + "0\r\n\r\n"}, 6, "hello"},
        {"bytes past the length in the head's piece are not taken",
         {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"}, 6, "abc"},
        {"bytes past the length in a later piece are not taken",
         {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n", "ab", "cdef"}, 6, "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // false: the peer never closes, so a read that waited for the close would end only through
        // the 120 s bound, far past any wait here.
        vidmora::test::LoopbackPeer peer(vidmora::test::LoopbackPeer::Script{c.pieces, 2, false});
        QtAsyncDownloadService service(120s);
        ReadLog log(service);
        ASSERT_FALSE(service.AsyncRead(QStringLiteral("http://127.0.0.1:%1/v").arg(peer.port()), 2, QStringLiteral("v"), 16).has_value());
        // A hang fails only this case; continue moves on to the next case instead of aborting the
        // loop.
        if (!waitUntil([&] { return log.done(); })) {
            ADD_FAILURE() << "no end while the peer is still open";
            continue;
        }
        ASSERT_EQ(log.completions.size(), 1);
        EXPECT_EQ(log.completions[0].StatusCode, c.status);
        EXPECT_EQ(log.completions[0].Value, c.body);
        // A read that fails must not report stage 6 before it fails.
        if (c.status == 0) {
            for (const AsyncProp &p : log.progress)
                EXPECT_NE(p.StatusCode, 6);
        }
        EXPECT_EQ(service.runningReads(), 0);
    }
}

// The bounds of a head and of a chunk line are counted from where they start,
// so the same bytes end the same way however the network splits them.
TEST(QtAsyncDownloadService, TheSameBytesGiveTheSameOutcomeWhateverThePacketSplit)
{
    constexpr qsizetype kHeadBound = 64 * 1024; // a head, its blank line included
    constexpr qsizetype kLineBound = 4 * 1024;  // a chunk-size line, its CR LF included
    // A head of exactly `size` bytes that announces three bytes of body.
    const auto headOf = [](qsizetype size) {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n";
        // Filler lines of 52 bytes are added while there is still room for one more plus at least
        // 64 bytes. That leaves 64 to 115 bytes for the last line and the blank line, and so 52 to
        // 103 bytes of 'l'.
        while (head.size() + 52 + 64 <= size)
            head += "X-Filler: " + QByteArray(40, 'f') + "\r\n";
        // "X-Last: " (8) plus the 'l' run plus "\r\n\r\n" (4) brings the head to exactly size. For
        // 65536: 1258 filler lines give 36 + 65416 = 65452 bytes, and 72 'l' bytes finish at
        // 65536.
        head += "X-Last: " + QByteArray(size - head.size() - 8 - 4, 'l') + "\r\n\r\n";
        return head;
    };
    // A chunked body whose first chunk-size line, CR LF included, is `size` bytes.
    const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const auto chunkedWithLine = [&](qsizetype size) {
        // size - 3 zeros, then "5" and CR LF, make a chunk-size line of exactly size bytes that
        // still reads as 5.
        return chunkedHead + QByteArray(size - 3, '0') + "5\r\nhello\r\n0\r\n\r\n";
    };
    struct Response {
        const char *name;
        QByteArray bytes;
        qsizetype boundAt; // where the bytes reach the bound they are held to
        qint32 status;
        QByteArray body;
    };
    const Response responses[] = {
        {"a head of 64 KiB", headOf(kHeadBound) + "abc", kHeadBound, 6, "abc"},
        {"a head one byte past 64 KiB", headOf(kHeadBound + 1) + "abc", kHeadBound, 0, {}},
        {"a head of 70 KiB", headOf(70 * 1024) + "abc", kHeadBound, 0, {}},
        {"a chunk-size line of 4 KiB", chunkedWithLine(kLineBound), chunkedHead.size() + kLineBound, 6, "hello"},
        {"a chunk-size line one byte past 4 KiB", chunkedWithLine(kLineBound + 1), chunkedHead.size() + kLineBound, 0, {}},
    };
    for (const Response &r : responses) {
        // For a head response this is where the head ends. For a chunked response it is the end of
        // chunkedHead and goes unused.
        const qsizetype blank = r.bytes.indexOf("\r\n\r\n");
        // Packet ends: none; before, inside and after the blank line or the
        // line's end; around the bound; at 66 KiB; network-sized pieces.
        const qsizetype lineEnd = r.bytes.indexOf("\r\n", chunkedHead.size());
        const qsizetype end = r.boundAt == kHeadBound ? blank : lineEnd;
        QList<QPair<const char *, QList<qsizetype>>> splits = {
            {"one piece", {}},
            {"just before the end", {end}},
            {"inside the end", {end + 1}},
            {"just after the end", {end + (r.boundAt == kHeadBound ? 4 : 2)}},
            {"around the bound", {r.boundAt - 1, r.boundAt, r.boundAt + 1}},
            {"at 66 KiB", {66 * 1024}},
        };
        QList<qsizetype> network;
        // Pieces of 1460 bytes, about one Ethernet segment's payload.
        for (qsizetype at = 1460; at < r.bytes.size(); at += 1460)
            network.append(at);
        splits.append({"in pieces of 1460 bytes", network});
        for (const auto &split : splits) {
            SCOPED_TRACE(std::string(r.name) + ", " + split.first);
            QList<QByteArray> pieces;
            qsizetype from = 0;
            for (const qsizetype at : split.second) {
                // Split points that are not past the previous one or not inside the bytes are
                // skipped. For example, 66 KiB lies past the 65539 bytes of "a head of 64 KiB",
                // which then goes as one piece.
                if (at <= from || at >= r.bytes.size())
                    continue;
                pieces.append(r.bytes.mid(from, at - from));
                from = at;
            }
            pieces.append(r.bytes.mid(from));
            // The pieces come a while apart, so that each is a read of its own.
            vidmora::test::LoopbackPeer peer(vidmora::test::LoopbackPeer::Script{pieces, 5, true});
            QtAsyncDownloadService service;
            ReadLog log(service);
            ASSERT_FALSE(service.AsyncRead(QStringLiteral("http://127.0.0.1:%1/v").arg(peer.port()), 2, QStringLiteral("v"), 16).has_value());
            ASSERT_TRUE(waitUntil([&] { return log.done(); }, kWaitMs));
            EXPECT_EQ(log.completions[0].StatusCode, r.status);
            EXPECT_EQ(log.completions[0].Value, r.body);
        }
    }
}

TEST(QtAsyncDownloadService, AnAnnouncedLengthReservesNoMoreThanHasArrivedAndABoundedStep)
{
    // Two thousand million bytes announced, five thousand sent, the rest never comes.
    vidmora::test::LoopbackPeer peer(vidmora::test::LoopbackPeer::Script{
        {"HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n" + pattern(5000)}, 0, false});
    QtAsyncDownloadService service;
    ReadLog log(service);
    ASSERT_FALSE(service.AsyncRead(QStringLiteral("http://127.0.0.1:%1/v").arg(peer.port()), 2, QStringLiteral("v"), 16).has_value());
    // The wait ends when the progress count reaches all 5000 bytes sent, before any read could
    // end.
    ASSERT_TRUE(waitUntil([&] { return !log.progress.isEmpty() && log.progress.last().BytesRead == 5000; }, kWaitMs));
    // 2000000000 still fits the signed 32-bit counts, so the announced total is reported
    // unchanged.
    EXPECT_EQ(log.progress.last().BytesMax, 2000000000);
    EXPECT_GE(service.reservedBytes(), 5000);
    // The reservation follows what has arrived, plus at most a bounded step, and stays far below
    // the 2 GB announced.
    EXPECT_LT(service.reservedBytes(), 64 << 20);
    // Cancelling ends the read, which would otherwise wait on the open peer.
    EXPECT_FALSE(service.CancelAsyncRead(QStringLiteral("v")).has_value());
}

TEST(QtAsyncDownloadService, ABodyPastTheLimitOfTheCountsFailsInsteadOfEndingCapped)
{
    // The 32-bit counts end at 2^31-1 bytes; a smaller limit stands in for it here.
    constexpr qint64 kLimit = 100000;
    struct Case {
        const char *target;
        qsizetype size;
        bool announced;
        qint32 status;
    };
    const Case cases[] = {
        {"/unannounced-over", kLimit + 1, false, 0},
        {"/announced-over", kLimit + 1, true, 0},
        {"/unannounced-at", kLimit, false, 6},
        {"/announced-at", kLimit, true, 6},
    };
    HttpFixtureServer server;
    for (const Case &c : cases) {
        HttpFixtureServer::Response r = HttpFixtureServer::ok(pattern(c.size));
        // Each size is served both with and without Content-Length, so the limit is checked
        // against a total announced up front as well as against counted bytes.
        r.contentLength = c.announced;
        r.chunkSize = 16 * 1024;
        server.setResponse(c.target, r);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        QtAsyncDownloadService service;
        // The limit is set before the read starts, so it governs the whole read.
        service.setBodyLimit(kLimit);
        ReadLog log(service);
        ASSERT_FALSE(service.AsyncRead(server.url(QString::fromLatin1(c.target)).toString(), 2, QStringLiteral("v"), 16).has_value());
        ASSERT_TRUE(waitUntil([&] { return log.done(); }, kWaitMs));
        EXPECT_EQ(log.completions[0].StatusCode, c.status);
        // At the limit the whole body arrives; one byte past it the read fails with an empty value
        // rather than ending with the first kLimit bytes.
        EXPECT_EQ(log.completions[0].Value.size(), c.status == 6 ? c.size : 0);
        for (const AsyncProp &p : log.progress)
            EXPECT_LE(p.BytesRead, kLimit);
    }
}

TEST(QtAsyncDownloadService, ReadsThatCannotStartFailAtOnce)
{
    struct Case {
        QString target;
        qint32 type;
        // A QVariant, so the int 16 converts to it and the string case can test a type mismatch.
        QVariant options;
        qint32 number;
    };
    const QList<Case> cases{
        {QStringLiteral("not an address"), 2, 16, QtAsyncDownloadService::kErrInvalidUrl},
        {QStringLiteral("http://"), 2, 16, QtAsyncDownloadService::kErrInvalidUrl},
        {QStringLiteral("http://exa mple.org/x"), 2, 16, QtAsyncDownloadService::kErrInvalidUrl},
        {QStringLiteral("ftp://127.0.0.1/file"), 2, 16, QtAsyncDownloadService::kErrUnknownProtocol},
        {QStringLiteral("gopher://127.0.0.1/file"), 2, 16, QtAsyncDownloadService::kErrUnknownProtocol},
        {QStringLiteral("http://127.0.0.1/x"), 1, 16, QtAsyncDownloadService::kErrInvalidArgument},
        {QStringLiteral("http://127.0.0.1/x"), 2, QStringLiteral("lots"), QtAsyncDownloadService::kErrTypeMismatch},
    };
    QtAsyncDownloadService service;
    ReadLog log(service);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // Each failure is returned at once, with a number and a description, and no read is
        // started.
        const auto failure = service.AsyncRead(c.target, c.type, QStringLiteral("n"), c.options);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->Number, c.number);
        EXPECT_FALSE(failure->Description.isEmpty());
    }
    EXPECT_EQ(service.runningReads(), 0);
    // Events are processed so that any queued notification would arrive before the checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.progress.isEmpty());
    EXPECT_TRUE(log.completions.isEmpty());
}

TEST(QtAsyncDownloadService, ReadsEndedEarlyRaiseNothingMoreAndLeaveTheNetworkLayerQuiet)
{
    // One read cancelled while it runs, one failed on its response head: both
    // let go of their transfers without a word more, and without tripping over
    // the network layer's own late report of the same end.
    HttpFixtureServer server;
    // 100 pieces of 1000 bytes, 20 ms apart, keep this read running for about two seconds, long
    // enough to cancel it while it runs.
    HttpFixtureServer::Response slow = HttpFixtureServer::ok(pattern(100000));
    slow.chunkSize = 1000;
    slow.pauseMs = 20;
    server.setResponse("/slow", slow);
    server.setResponse("/missing", HttpFixtureServer::status(404, "no"));
    server.setResponse("/quick", HttpFixtureServer::ok("quick"));
    // Declared before the service, so it is destroyed last and also catches warnings raised while
    // the service is destroyed.
    WarningLog warnings;
    QtAsyncDownloadService service;
    ReadLog log(service);
    ASSERT_FALSE(service.AsyncRead(server.url(QStringLiteral("/slow")).toString(), 2, QStringLiteral("slow"), 16).has_value());
    // Several failures: how the network layer's events interleave varies from run to run.
    constexpr int kMissing = 3;
    // Three reads share one name; the service accepts them and each ends with its own completion.
    for (int i = 0; i < kMissing; ++i)
        ASSERT_FALSE(service.AsyncRead(server.url(QStringLiteral("/missing")).toString(), 2, QStringLiteral("missing"), 16).has_value());
    // The wait lasts until all three failures have completed and the slow read has delivered body
    // bytes, so it is cancelled in mid-transfer.
    ASSERT_TRUE(waitUntil([&] {
        return log.completions.size() == kMissing && std::any_of(log.progress.begin(), log.progress.end(), [](const AsyncProp &p) {
                   return p.PropertyName == QLatin1String("slow") && p.StatusCode == 5;
               });
    }, kWaitMs));
    for (const AsyncProp &p : log.completions) {
        EXPECT_EQ(p.PropertyName, QStringLiteral("missing"));
        EXPECT_EQ(p.StatusCode, 0);
    }
    // Cancelling returns no failure and, as the checks below show, adds no completion.
    EXPECT_FALSE(service.CancelAsyncRead(QStringLiteral("slow")).has_value());
    // Progress received up to here; anything after this point must belong to the quick read.
    const qsizetype seen = log.progress.size();
    // The cancel removed the read, so a second cancel of that name returns a failure.
    EXPECT_TRUE(service.CancelAsyncRead(QStringLiteral("slow")).has_value()) << "nothing left of that name";

    // A later read shows the event loop has moved on without a word from the
    // ended ones, and lets whatever their transfers still had queued arrive.
    ASSERT_FALSE(service.AsyncRead(server.url(QStringLiteral("/quick")).toString(), 2, QStringLiteral("quick"), 16).has_value());
    ASSERT_TRUE(waitUntil([&] { return log.completions.size() == kMissing + 1; }, kWaitMs));
    EXPECT_EQ(log.completions.last().PropertyName, QStringLiteral("quick"));
    EXPECT_EQ(log.completions.last().StatusCode, 6);
    for (qsizetype i = seen; i < log.progress.size(); ++i)
        EXPECT_EQ(log.progress[i].PropertyName, QStringLiteral("quick"));
    // A last pass of the event loop delivers whatever the ended transfers still had queued before
    // the warnings are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(QLatin1Char('\n')).toStdString();
}
