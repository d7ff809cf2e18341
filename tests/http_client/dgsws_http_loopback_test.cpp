// DGSwsHTTP on the real socket against a peer on loopback.
#include <gtest/gtest.h>

#include "byte_pattern.h"
#include "event_wait.h"
#include "http_client/dgsws_http.h"
#include "http_client/receive_buffer.h"
#include "loopback_peer.h"
#include "page_request.h"
#include "platform/tcp_socket.h"
#include "scoped_host.h"
#include "socket_log.h"
#include "western_code_page.h"

using vidmora::DGSwsHTTP;
using vidmora::platform::TcpSocket;
using vidmora::test::LoopbackPeer;
using vidmora::test::ScopedHost;
using vidmora::test::SocketLog;
using vidmora::test::pattern;
using vidmora::test::resetText;
using vidmora::test::waitUntil;

namespace {

// Records every signal of one DGSwsHTTP in arrival order, so that a test can wait on the event
// loop and then compare the lists at leisure.
struct HttpRig {
    DGSwsHTTP http{vidmora::platform::createTcpSocket(), QStringLiteral("www.vidsite.example")};
    QList<qint32> progress;
    QList<QPair<QString, QString>> errors;
    int completions = 0;
    HttpRig()
    {
        QObject::connect(&http, &DGSwsHTTP::ProgressChanged, [this](qint32 n) { progress.append(n); });
        QObject::connect(&http, &DGSwsHTTP::httpError, [this](QString &m, QString &c) { errors.append({m, c}); });
        QObject::connect(&http, &DGSwsHTTP::DownloadComplete, [this] { ++completions; });
    }
    // Calls Module1::BufClear when the rig goes away, so a rig built later in the same test (the
    // loops below) runs after it.
    ~HttpRig() { vidmora::Module1::BufClear(); }
    void get(QString url) { http.geturl(url); }
};

} // namespace

TEST(DGSwsHTTPLoopback, FetchesAPageSentInManyPacketsUntilThePeerCloses)
{
    const QByteArray body = pattern(64 * 1024);
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n";
    // Spread over about a tenth of a second, so that the body cannot all come in one read.
    LoopbackPeer peer(LoopbackPeer::Script{LoopbackPeer::split(head + body, 1460), 3, true});
    ScopedHost mapped(QStringLiteral("www.vidsite.example"), peer.port());
    HttpRig rig;
    rig.get(QStringLiteral("http://www.vidsite.example/watch?v=Xy3_abcDEF0"));
    // Waits for either outcome, so a failed fetch shows up as the error assertion below rather
    // than as a timeout.
    ASSERT_TRUE(waitUntil([&] { return rig.completions > 0 || !rig.errors.isEmpty(); }));
    EXPECT_TRUE(rig.errors.isEmpty());
    EXPECT_EQ(rig.completions, 1);
    // Every byte came through: the body is no UTF-8, so each is one character of the Western code page.
    EXPECT_EQ(rig.http.filedata.toString(), vidmora::test::westernText(body));
    EXPECT_EQ(rig.http.ResponseCode, QStringLiteral("200"));
    EXPECT_EQ(rig.http.FileSize, QVariant(QString::number(body.size())));
    // The counter ends one short of the byte count: 65536 bytes give 65535, the same value as the
    // last progress report.
    EXPECT_EQ(rig.http.totalbytesreceived, body.size() - 1);
    // How many reads the body takes is up to the network (the packet rules
    // themselves are covered with the scripted socket), but a body that comes
    // in many packets over time gives progress, rising to the whole count.
    ASSERT_FALSE(rig.progress.isEmpty());
    // Progress must rise strictly, with no report repeated or going back.
    for (qsizetype i = 1; i < rig.progress.size(); ++i)
        EXPECT_GT(rig.progress[i], rig.progress[i - 1]);
    EXPECT_EQ(rig.progress.last(), body.size() - 1);

    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(peer.requests().first(), pageRequest("http://www.vidsite.example/watch?v=Xy3_abcDEF0"));
}

TEST(DGSwsHTTPLoopback, ErrorStatusIsReportedAndTheBodyStillArrives)
{
    // The status line and the rest of the head arrive in separate sends, 5 ms apart, so the head
    // has to be joined across reads.
    LoopbackPeer peer(LoopbackPeer::Script{{"HTTP/1.0 404 Not Found\r\n", "Server: x\r\n\r\n", "no such video"}, 5, true});
    ScopedHost mapped(QStringLiteral("www.vidsite.example"), peer.port());
    HttpRig rig;
    rig.get(QStringLiteral("http://www.vidsite.example/watch?v=gone"));
    ASSERT_TRUE(waitUntil([&] { return rig.completions > 0; }));
    // A 404 gives exactly one error: the status text after the version, and the bare code.
    // DownloadComplete still fires, with the body kept.
    EXPECT_EQ(rig.errors, (QList<QPair<QString, QString>>{{QStringLiteral("404 Not Found"), QStringLiteral("404")}}));
    EXPECT_EQ(rig.http.filedata.toString(), QStringLiteral("no such video"));
    // The kept head stops one byte short of the blank line: it ends in "\r\n\r", without the final
    // "\n".
    EXPECT_EQ(rig.http.ResponseHeaderString, QStringLiteral("HTTP/1.0 404 Not Found\r\nServer: x\r\n\r"));
}

TEST(DGSwsHTTPLoopback, RefusedConnectionGivesTheSocketsDescriptionAndCode)
{
    // What the socket itself says for a refused connection.
    auto probe = vidmora::platform::createTcpSocket();
    // A bare socket refused by the same closed port supplies the platform's own description and
    // code, so the expectation below hardcodes no error text.
    SocketLog probeLog(*probe);
    const vidmora::test::ClosedLoopbackPort closed;
    probe->setRemoteHost(QStringLiteral("127.0.0.1"));
    probe->setRemotePort(closed.port());
    probe->Connect();
    ASSERT_TRUE(waitUntil([&] { return !probeLog.errorDescription.isEmpty(); }));

    ScopedHost mapped(QStringLiteral("www.vidsite.example"), closed.port());
    HttpRig rig;
    rig.get(QStringLiteral("http://www.vidsite.example/watch?v=1"));
    ASSERT_TRUE(waitUntil([&] { return !rig.errors.isEmpty(); }));
    // A predicate that is never true only spins the event loop for 200 ms, so a late second error
    // or a completion would still be caught.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(rig.errors, (QList<QPair<QString, QString>>{{probeLog.errorDescription, QString::number(probeLog.errorScode)}}));
    EXPECT_EQ(rig.completions, 0);
}

TEST(DGSwsHTTPLoopback, APageCutShortByAResetIsAnErrorAndNeverComplete)
{
    // Announced or not, a page whose connection is reset midway is no page.
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with Content-Length" : "without Content-Length");
        const QByteArray head = "HTTP/1.0 200 OK\r\n" + QByteArray(announced ? "Content-Length: 100000\r\n" : "") + "\r\n";
        // 5000 bytes are sent before the connection is cut; with the header that announces 100000,
        // and without any length at all, both must end as an error.
        LoopbackPeer peer(LoopbackPeer::Script{{head + pattern(5000)}, 0, true, true});
        ScopedHost mapped(QStringLiteral("www.vidsite.example"), peer.port());
        HttpRig rig;
        rig.get(QStringLiteral("http://www.vidsite.example/watch?v=cut"));
        ASSERT_TRUE(waitUntil([&] { return rig.completions > 0 || !rig.errors.isEmpty(); }));
        waitUntil([] { return false; }, 200);
        EXPECT_EQ(rig.completions, 0);
        EXPECT_EQ(rig.errors, (QList<QPair<QString, QString>>{
                                  {resetText(), QString::number(TcpSocket::scodeFor(TcpSocket::ErrConnectionReset))}}));
        EXPECT_EQ(rig.http.ResponseCode, QStringLiteral("200"));
    }
}

TEST(DGSwsHTTPLoopback, SecondFetchReplacesTheFirstOnTheWire)
{
    // The first peer sends a head and part of a body, then nothing more.
    LoopbackPeer first(LoopbackPeer::Script{{"HTTP/1.0 200 OK\r\n\r\nfirst part", "more of the first"}, 20, false});
    LoopbackPeer second(LoopbackPeer::Script{{"HTTP/1.0 200 OK\r\n\r\nsecond body"}, 0, true});
    ScopedHost a(QStringLiteral("first.example"), first.port());
    ScopedHost b(QStringLiteral("second.example"), second.port());
    HttpRig rig;
    rig.get(QStringLiteral("http://first.example/page"));
    // Starting the second fetch only once the first head is in puts the switch in the middle of
    // the first transfer.
    ASSERT_TRUE(waitUntil([&] { return !rig.http.ResponseHeaderString.isEmpty(); }));
    rig.get(QStringLiteral("http://second.example/page"));
    ASSERT_TRUE(waitUntil([&] { return rig.completions > 0; }));
    // 300 ms more gives the first peer's late piece time to arrive; it must add neither a
    // completion nor bytes to the body.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(rig.completions, 1);
    EXPECT_EQ(rig.http.filedata.toString(), QStringLiteral("second body"));
    EXPECT_TRUE(rig.errors.isEmpty());
}

TEST(DGSwsHTTPLoopback, Utf8PageSplitInsideACharacterComesOutWhole)
{
    const QByteArray body = "<title>Caf\xc3\xa9 M\xc3\xbcller \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e</title>";
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    // Every send ends inside "é", "ü", "–" or a CJK character: the pieces come a while apart.
    const qsizetype cuts[] = {11, 15, 23, 26, 30, 32};
    QList<QByteArray> pieces{head};
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        pieces.append(body.mid(from, cut - from));
        from = cut;
    }
    // The tail from offset 32 completes the last CJK character and closes the title.
    pieces.append(body.mid(from));
    LoopbackPeer peer(LoopbackPeer::Script{pieces, 30, true});
    ScopedHost mapped(QStringLiteral("www.vidsite.example"), peer.port());
    HttpRig rig;
    rig.get(QStringLiteral("http://www.vidsite.example/watch?v=Xy3_abcDEF0"));
    ASSERT_TRUE(waitUntil([&] { return rig.completions > 0 || !rig.errors.isEmpty(); }));
    EXPECT_TRUE(rig.errors.isEmpty());
    EXPECT_EQ(rig.http.filedata.toString(), QStringLiteral("<title>Caf\u00e9 M\u00fcller \u2013 \u65e5\u672c\u8a9e</title>"));
    ASSERT_FALSE(rig.progress.isEmpty());
    // Progress is counted in bytes: 44 bytes of body, holding 16 fewer characters, end at 43.
    EXPECT_EQ(rig.progress.last(), body.size() - 1); // bytes, as announced
    EXPECT_EQ(rig.http.FileSize, QVariant(QString::number(body.size())));
}

// The request goes out in the code page a page that is not UTF-8 is read in.
TEST(DGSwsHTTPLoopback, TheRequestGoesOutInTheWesternCodePage)
{
    // One query in each form: the text typed into the address, and the exact bytes the request
    // must carry for it.
    struct Case {
        const char *name;
        QString query;   // after "watch?v=abc&x="
        QByteArray wire; // the same on the wire
    };
    const Case cases[] = {
        {"letters and signs of 0x80-0x9F", QStringLiteral("\u0160koda\u20ac\u00e4"), "\x8a" "koda\x80\xe4"},
        {"curly quotes, dashes and the ellipsis", QStringLiteral("\u201cok\u201d\u2013\u2018a\u2019\u2014\u2026"),
         "\x93ok\x94\x96\x91" "a\x92\x97\x85"},
        {"every character of 0x80-0x9F, the five undefined ones as their controls",
         vidmora::test::westernHighCharacters(), vidmora::test::westernHighBytes()},
        {"Latin-1 letters", QStringLiteral("caf\u00e9 \u00fc\u00ff\u00a0"), "caf\xe9 \xfc\xff\xa0"},
        {"a control the code page gives to a sign is no byte of its own", QStringLiteral("a\u0080b\u009fc"), "a?b?c"},
        {"characters the code page lacks", QStringLiteral("\u65e5\u672c \u0101 \u0416"), "?? ? ?"},
        {"a character beyond 16 bits is one \"?\"", QStringLiteral("a\U0001F600b"), "a?b"},
        {"a lone half of a pair", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"), "a?b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer(LoopbackPeer::Script{{"HTTP/1.0 200 OK\r\n\r\nok"}, 0, true});
        ScopedHost mapped(QStringLiteral("www.vidsite.example"), peer.port());
        HttpRig rig;
        rig.get(QStringLiteral("http://www.vidsite.example/watch?v=abc&x=") + c.query);
        ASSERT_TRUE(waitUntil([&] { return rig.completions > 0 || !rig.errors.isEmpty(); }));
        ASSERT_EQ(peer.requests().size(), 1);
        const QByteArray request = peer.requests().first();
        // The expected request is built from raw bytes, so it holds exactly the bytes listed in
        // the case.
        const QByteArray expected = pageRequest("http://www.vidsite.example/watch?v=abc&x=" + c.wire);
        // The request line byte by byte, then the whole request.
        const auto lineOf = [](const QByteArray &r) { return r.left(r.indexOf("\r\n")).toHex(' ').toStdString(); };
        EXPECT_EQ(lineOf(request), lineOf(expected));
        EXPECT_TRUE(request == expected) << "the whole request";
        // URL keeps the typed characters; only the bytes on the wire are in the code page.
        EXPECT_TRUE(rig.http.URL == QStringLiteral("http://www.vidsite.example/watch?v=abc&x=") + c.query) << "kept as typed";
    }
}

// The header table takes 64 KiB of the head, but the status comes from the
// first line however long it is.
TEST(DGSwsHTTPLoopback, AStatusLinePastTheHeaderTablesBoundStillGivesTheStatus)
{
    // 70 KiB of status text goes past the 64 KiB bound, and that pushes the Content-Length line
    // past it too.
    const QByteArray rest = QByteArray(70 * 1024, 'n');
    const QByteArray longStatus = "HTTP/1.0 404 " + rest + "\r\nContent-Length: 4\r\n\r\ngone";
    // Also run after a fetch that answered 200, so that no part of the earlier answer can stand in
    // for the long one.
    for (const bool earlierFetch : {true, false}) {
        SCOPED_TRACE(earlierFetch ? "after a fetch that answered 200" : "as the first fetch");
        HttpRig rig;
        if (earlierFetch) {
            // This peer and its host mapping live only inside the if, so they are gone before the
            // second mapping of the same name is made.
            LoopbackPeer ok(LoopbackPeer::Script{{"HTTP/1.0 200 OK\r\n\r\nfine"}, 0, true});
            ScopedHost mapped(QStringLiteral("www.vidsite.example"), ok.port());
            rig.get(QStringLiteral("http://www.vidsite.example/watch?v=one"));
            ASSERT_TRUE(waitUntil([&] { return rig.completions > 0 || !rig.errors.isEmpty(); }));
            ASSERT_EQ(rig.http.ResponseCode, QStringLiteral("200"));
        }
        LoopbackPeer peer(LoopbackPeer::Script{{longStatus}, 0, true});
        ScopedHost mapped(QStringLiteral("www.vidsite.example"), peer.port());
        // Completions are counted from here, because the earlier fetch has already added one.
        const int completionsBefore = rig.completions;
        rig.get(QStringLiteral("http://www.vidsite.example/watch?v=two"));
        ASSERT_TRUE(waitUntil([&] { return rig.completions > completionsBefore; }));
        EXPECT_EQ(rig.http.ResponseCode.toStdString(), "404");
        // Every error code is joined into one string, so an extra or a missing error shows in the
        // failure message.
        QString codes;
        for (const auto &error : rig.errors)
            codes += QLatin1Char('[') + error.second + QLatin1Char(']');
        EXPECT_EQ(codes.toStdString(), "[404]") << "one error, for the status";
        // The status line's text after the version, whole.
        EXPECT_TRUE(!rig.errors.isEmpty() && rig.errors.first().first == QStringLiteral("404 ") + QString::fromLatin1(rest));
        EXPECT_EQ(rig.http.filedata.toString().toStdString(), "gone");
        // FileSize stays an empty QVariant: the table never reaches the length line, yet the four
        // body bytes still arrive.
        EXPECT_EQ(rig.http.FileSize, QVariant()) << "the length line lies past the table's bound";
    }
}
