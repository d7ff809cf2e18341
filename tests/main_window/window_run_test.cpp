// The main window's run record: its transitions, texts, the spinner, and the
// controls each moment switches; without a window.
#include "main_window/window_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <set>
#include <utility>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace vidmora::test {
namespace {

using main_window::ConversionFiles;
using main_window::ConversionOutcome;
using main_window::Moment;
using main_window::RowState;
using main_window::Switch;
using main_window::WindowRun;

const QString kDomain = QStringLiteral("vidsite.test");

// The controls along one request, as the window's design and its download list
// and conversion handlers switch them, in the order they switch them.
TEST(WindowRunMoments, EachMomentSwitchesTheControlsItShouldInItsOrder)
{
    using C = main_window::Control;
    using S = Switch;
    struct Case {
        Moment moment;
        std::vector<std::pair<C, S>> steps;
    } cases[] = {
        {Moment::DownloadPressed, {{C::Play, S::Off}, {C::Frame, S::On}}},
        {Moment::RowQueued, {{C::Download, S::On}}},
        // "Cancel" is enabled before "Download" is disabled, so that the focus
        // moves from one to the other.
        {Moment::PageDone, {{C::Cancel, S::On}, {C::Download, S::Off}}},
        {Moment::Cleared, {{C::Download, S::On}, {C::Play, S::OnWithFile}}},
        {Moment::BatchEnded, {{C::Cancel, S::Off}}},
        {Moment::CancelKept, {{C::Cancel, S::On}}},
        {Moment::StepFailed, {{C::Download, S::On}}},
        {Moment::ConversionEnded, {{C::Download, S::On}}},
        {Moment::CancelReleased, {{C::Cancel, S::Off}}},
        {Moment::ConversionRefused, {{C::Download, S::On}}},
        {Moment::CancelPressed, {{C::Download, S::On}}},
    };
    std::set<Moment> seen;
    for (const Case &c : cases) {
        const main_window::MomentRow &row = main_window::momentRow(c.moment);
        EXPECT_EQ(row.moment, c.moment) << int(c.moment) << ": no row of its own";
        std::vector<std::pair<C, S>> steps;
        for (const main_window::ControlSwitch &step : row.steps) {
            if (step.change != S::Keep)
                steps.emplace_back(step.control, step.change);
        }
        EXPECT_EQ(steps, c.steps) << int(c.moment);
        seen.insert(c.moment);
    }
    // One row per moment, none left out.
    EXPECT_EQ(main_window::momentTable().size(), seen.size());
}

TEST(WindowRunMoments, PlayShowsOnClearingOnlyOnceADownloadHasStarted)
{
    WindowRun run(kDomain);
    using main_window::Control;
    EXPECT_EQ(run.at(Moment::Cleared).of(Control::Play), Switch::Keep);
    run.downloadStarted(QStringLiteral("clip"));
    EXPECT_EQ(run.at(Moment::Cleared).of(Control::Play), Switch::On);
    EXPECT_EQ(run.at(Moment::DownloadPressed).of(Control::Play), Switch::Off);
}

TEST(WindowRunTexts, SpinnerTurnsThroughItsFourFramesAndStartsAgainAfterAConversion)
{
    WindowRun run(kDomain);
    const char *frames[] = {"Converting vidsite.test data |", "Converting vidsite.test data /",
                            "Converting vidsite.test data -", "Converting vidsite.test data \\",
                            "Converting vidsite.test data |"};
    for (const char *frame : frames)
        EXPECT_EQ(run.turnSpinner(), QString::fromLatin1(frame));
    EXPECT_EQ(run.SpinFrame(), 1);
    // The end of a conversion starts the next one from its first frame.
    run.conversionEnded(0);
    EXPECT_EQ(run.SpinFrame(), 0);
    EXPECT_EQ(run.turnSpinner(), QString::fromLatin1(frames[0]));
    EXPECT_EQ(WindowRun::rowSpinnerText(QStringLiteral("Please Wait Wait x Wait")), QStringLiteral("Please x Wait"));
}

TEST(WindowRunTexts, StatusTexts)
{
    const WindowRun run(kDomain);
    EXPECT_EQ(WindowRun::startText(), QStringLiteral("Welcome to Vidmora - Ready for converting ..."));
    EXPECT_EQ(run.readyText(), QStringLiteral("Ready for converting vidsite.test movies !"));
    EXPECT_EQ(run.pageReceivedText(), QStringLiteral("Data Recieved / vidsite.test ID Recieved"));
    EXPECT_EQ(run.pageProgressText(699, QStringLiteral("700")),
              QStringLiteral("Please Wait... Receiving Vidmora buffers ... 699 Bytes Received: 700"));
    EXPECT_EQ(run.pageProgressText(5, QString()),
              QStringLiteral("Please Wait... Receiving Vidmora buffers ... 5 Bytes Received: "));
}

TEST(WindowRunTexts, DownloadProgressShowsWhatIsStillToComeAndTheShareReceived)
{
    struct Case {
        qint64 cur, max;
        const char *text; // null: no text
    } cases[] = {
        {524288, 1048576, "512.0 KB (50.0%)"},
        {6500000, 10000000, "3.34 MB (65.0%)"},
        {1, 1048577, "1.00 MB (0.0%)"},        // exactly 2^20 still to come
        {1, 1048576, "1024.0 KB (0.0%)"},      // one byte less
        {100, 100, "0.0 KB (100.0%)"},
        {0, 0, nullptr},                       // no announced length
        {2147483647, 2147483647, "0.0 KB (100.0%)"},
    };
    for (const Case &c : cases) {
        const std::optional<QString> text = main_window::downloadProgressText(c.cur, c.max);
        if (!c.text) {
            EXPECT_EQ(text, std::nullopt) << c.cur;
            continue;
        }
        EXPECT_EQ(text, std::optional<QString>(QString::fromLatin1(c.text))) << c.cur << " of " << c.max;
    }
}

// A run on real files: the output of a conversion exists or not.
class WindowRunRoad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    ConversionFiles files(const QString &name = QStringLiteral("clip")) const
    {
        return {dir.path() + u'/' + name + QStringLiteral(".flv"), dir.path() + u'/' + name + QStringLiteral(".avi")};
    }
    void writeOutput(const ConversionFiles &f)
    {
        QFile out(f.output);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("converted");
    }
    // The road up to a started conversion of `f`.
    void startConversion(const ConversionFiles &f)
    {
        run.pageRequested();
        run.downloadStarted(QFileInfo(f.source).completeBaseName());
        run.downloadCompleted();
        run.conversionAsked(f, false);
        run.conversionAnswered(QStringLiteral(".avi"));
    }
    QTemporaryDir dir;
    WindowRun run{kDomain};
};

TEST_F(WindowRunRoad, WindowVariablesAlongARequestThatConverts)
{
    run.windowLoaded();
    EXPECT_FALSE(run.IsConverting());
    EXPECT_EQ(run.SpinFrame(), 0);
    run.pageRequested();
    EXPECT_FALSE(run.pageDropped());
    run.downloadStarted(QStringLiteral("clip"));
    EXPECT_EQ(run.LastFileName(), QStringLiteral("clip"));
    run.downloadCompleted();
    EXPECT_TRUE(run.IsConverting());
    const ConversionFiles f = files();
    run.conversionAsked(f, false);
    EXPECT_EQ(run.startingSource(), f.source);
    run.conversionAnswered(QStringLiteral(".avi"));
    EXPECT_TRUE(run.startingSource().isEmpty());
    EXPECT_EQ(run.OutputExt(), QStringLiteral(".avi"));
    EXPECT_EQ(run.conversionFiles().source, f.source);
    run.batchEnded(true);
    run.turnSpinner();
    EXPECT_EQ(run.SpinFrame(), 1);
    writeOutput(f);
    const main_window::ConversionEnd end = run.conversionEnded(0);
    EXPECT_EQ(end.outcome, ConversionOutcome::Converted);
    EXPECT_EQ(end.files.source, f.source);
    EXPECT_EQ(end.statusAfter, std::nullopt);
    EXPECT_EQ(end.rowState, RowState::Done);
    EXPECT_FALSE(run.IsConverting());
    EXPECT_EQ(run.SpinFrame(), 0);
    EXPECT_TRUE(run.conversionFiles().isEmpty());
    EXPECT_TRUE(run.releaseCancel()); // kept for the conversion at the batch's end
    EXPECT_FALSE(run.releaseCancel());
    // The next press takes no conversion as running.
    run.downloadCompleted();
    run.pageRequested();
    EXPECT_FALSE(run.IsConverting());
}

TEST_F(WindowRunRoad, HowAConversionEndsDecidesWhatTheWindowSays)
{
    struct Case {
        const char *name;
        bool cancelled;
        bool output;
        int exitCode;
        ConversionOutcome outcome;
        const char *statusAfter; // null: the ready text stays
        RowState row;
    } cases[] = {
        {"converted", false, true, 0, ConversionOutcome::Converted, nullptr, RowState::Done},
        {"no output", false, false, 0, ConversionOutcome::Failed, "Conversion failed - the downloaded video is kept",
         RowState::ConversionFailed},
        {"exit 1", false, true, 1, ConversionOutcome::Failed, "Conversion failed - the downloaded video is kept",
         RowState::ConversionFailed},
        {"cancelled", true, true, 0, ConversionOutcome::Cancelled, "Conversion cancelled", RowState::Cancelled},
    };
    for (const Case &c : cases) {
        const ConversionFiles f = files(QString::fromLatin1(c.name));
        startConversion(f);
        if (c.output)
            writeOutput(f);
        if (c.cancelled) {
            EXPECT_TRUE(run.cancelPressed(true)) << c.name; // it stops the converter
        }
        const main_window::ConversionEnd end = run.conversionEnded(c.exitCode);
        EXPECT_EQ(end.outcome, c.outcome) << c.name;
        EXPECT_EQ(end.statusAfter, c.statusAfter ? std::optional<QString>(QString::fromLatin1(c.statusAfter))
                                                 : std::nullopt)
            << c.name;
        EXPECT_EQ(end.rowState, c.row) << c.name;
        EXPECT_FALSE(run.IsConverting()) << c.name;
    }
}

TEST_F(WindowRunRoad, ANewRequestDuringACancelledConversionKeepsItCancelled)
{
    const ConversionFiles f = files();
    startConversion(f);
    writeOutput(f);
    EXPECT_TRUE(run.cancelPressed(true));
    EXPECT_TRUE(run.pageDropped());
    // "Cancel" enabled "Download": the next page is fetched before the converter's end.
    run.pageRequested();
    EXPECT_FALSE(run.pageDropped());
    EXPECT_EQ(run.conversionEnded(0).outcome, ConversionOutcome::Cancelled);
    EXPECT_FALSE(run.pageDropped()); // that page is still on its way, and wanted
}

TEST_F(WindowRunRoad, CancelWithoutAConversionDropsThePageOnly)
{
    run.pageRequested();
    EXPECT_FALSE(run.cancelPressed(true)); // nothing to stop
    EXPECT_TRUE(run.pageDropped());
    // A later conversion is not taken as cancelled.
    const ConversionFiles f = files();
    startConversion(f);
    writeOutput(f);
    EXPECT_EQ(run.conversionEnded(0).outcome, ConversionOutcome::Converted);
    // Without a converter to stop, "Cancel" stops nothing.
    startConversion(f);
    EXPECT_FALSE(run.cancelPressed(false));
}

TEST_F(WindowRunRoad, ARefusedStartLeavesTheRunningConversionItsFiles)
{
    const ConversionFiles first = files(QStringLiteral("first")), second = files(QStringLiteral("second"));
    startConversion(first);
    // The driver converts one file at a time: the second is refused.
    run.downloadCompleted();
    run.conversionAsked(second, true);
    EXPECT_EQ(run.startingSource(), second.source);
    run.conversionRefused(true);
    EXPECT_TRUE(run.IsConverting());
    run.conversionAnswered(QStringLiteral(".avi"));
    EXPECT_EQ(run.conversionFiles().source, first.source);
    EXPECT_FALSE(run.stepFailed(true));
    EXPECT_TRUE(run.IsConverting());

    run.conversionEnded(1);
    // Nothing runs: a refusal leaves nothing to convert, and the window goes idle.
    run.downloadCompleted();
    run.conversionAsked(second, false);
    run.conversionRefused(false);
    EXPECT_FALSE(run.IsConverting());
    run.conversionAnswered(QStringLiteral(".avi"));
    EXPECT_TRUE(run.conversionFiles().isEmpty());
    EXPECT_TRUE(run.stepFailed(false));
    EXPECT_FALSE(run.IsConverting());
}

TEST_F(WindowRunRoad, AFormatWithoutAProfileConvertsNothing)
{
    run.pageRequested();
    run.downloadCompleted();
    EXPECT_TRUE(run.IsConverting());
    run.formatNotSupported();
    EXPECT_FALSE(run.IsConverting());
    EXPECT_TRUE(run.stepFailed(false));
}

TEST_F(WindowRunRoad, PlayOpensTheLastOutputInTheFolderItWasWrittenIn)
{
    // Before any conversion: the save folder and the name without an extension.
    run.downloadStarted(QStringLiteral("clip"));
    EXPECT_EQ(run.playPath(QStringLiteral("/new")), QStringLiteral("/new/clip"));

    const ConversionFiles f = files();
    startConversion(f);
    // Another folder chosen since: the output is where the conversion wrote it.
    EXPECT_EQ(run.playPath(QStringLiteral("/new")), f.output);
    // A later download that was not converted: its name in the save folder.
    run.downloadStarted(QStringLiteral("next"));
    EXPECT_EQ(run.playPath(QStringLiteral("/new")), QStringLiteral("/new/next.avi"));
    // A refused start does not count as the last output.
    run.conversionAsked(files(QStringLiteral("next")), false);
    run.conversionRefused(false);
    run.conversionAnswered(QStringLiteral(".avi"));
    EXPECT_EQ(run.playPath(QStringLiteral("/new")), QStringLiteral("/new/next.avi"));
}

TEST_F(WindowRunRoad, ThumbnailGoesWhereItWasWritten)
{
    EXPECT_EQ(run.thumbnailFolder(QStringLiteral("/box")), QStringLiteral("/box"));
    run.thumbnailFetched(QStringLiteral("/first"));
    EXPECT_EQ(run.thumbnailFolder(QStringLiteral("/box")), QStringLiteral("/first"));
    run.thumbnailDeleted();
    EXPECT_EQ(run.thumbnailFolder(QStringLiteral("/box")), QStringLiteral("/box"));
}

} // namespace
} // namespace vidmora::test
