// How a row of the download list moves from state to state, and what it shows.
#include "main_window/window_rows.h"

#include <gtest/gtest.h>

namespace vidmora::test {
namespace {

using main_window::DownloadRows;
using main_window::RowState;

// Each state is checked both for whether it counts as ended and for the text it gives a row;
// StartRefused gives an empty text, so a row keeps whatever it showed.
TEST(WindowRows, EachStateSaysWhetherItHasEndedAndHow)
{
    struct Case {
        RowState state;
        bool ended;
        const char *text; // what an ended or new row shows
    } cases[] = {
        {RowState::Pending, false, "Pending..."},
        {RowState::Downloading, false, ""},
        {RowState::Converting, false, ""},
        {RowState::Done, true, "Done"},
        {RowState::Failed, true, "Error"},
        {RowState::StartRefused, true, ""}, // keeps what it showed
        {RowState::ConversionFailed, true, "Conversion failed"},
        {RowState::Cancelled, true, "Cancelled"},
        {RowState::NotSupported, true, "NOT Supported"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(main_window::hasEnded(c.state), c.ended) << int(c.state);
        EXPECT_EQ(main_window::stateText(c.state), QString::fromLatin1(c.text)) << int(c.state);
    }
}

// Three rows: one ended, one converting, one downloading.
class WindowRowsMix : public ::testing::Test {
protected:
    // Rows are numbered from 1. Row 1 ends as Failed, row 2 starts converting to B.avi, and the
    // progress for C.flv moves row 3 from Pending to Downloading.
    void SetUp() override
    {
        rows.append(QStringLiteral("a"), QStringLiteral("/v/A.flv"));
        rows.append(QStringLiteral("b"), QStringLiteral("/v/B.flv"));
        rows.append(QStringLiteral("c"), QStringLiteral("/v/C.flv"));
        rows.end(1, RowState::Failed);
        rows.startConverting(2, QStringLiteral("/v/B.avi"));
        rows.showProgress(QStringLiteral("1.0 KB (50.0%)"), QStringLiteral("/v/C.flv"));
    }
    QString status(int i) const { return rows.at(i).status; }
    DownloadRows rows;
};

// The progress text overwrites every row's status, even the failed row's "Error", while only the
// row whose target matches changes state.
TEST_F(WindowRowsMix, ProgressShowsInEveryRowAndMovesOnlyItsOwnPendingRow)
{
    EXPECT_EQ(status(1), QStringLiteral("1.0 KB (50.0%)"));
    EXPECT_EQ(status(2), QStringLiteral("1.0 KB (50.0%)"));
    EXPECT_EQ(status(3), QStringLiteral("1.0 KB (50.0%)"));
    EXPECT_EQ(rows.at(1).state, RowState::Failed);
    EXPECT_EQ(rows.at(2).state, RowState::Converting);
    EXPECT_EQ(rows.at(2).output, QStringLiteral("/v/B.avi"));
    EXPECT_EQ(rows.at(3).state, RowState::Downloading);
}

TEST_F(WindowRowsMix, SpinnerLeavesEndedRowsSayingHowTheyEnded)
{
    // Ending row 1 again restores "Error", which the progress in SetUp had overwritten.
    rows.end(1, RowState::Failed); // again, after the progress wrote over it
    // The spinner text goes to the live rows only and leaves the ended row saying how it ended.
    rows.showConverting(QStringLiteral("Converting x data |"));
    EXPECT_EQ(status(1), QStringLiteral("Error"));
    EXPECT_EQ(status(2), QStringLiteral("Converting x data |"));
    EXPECT_EQ(status(3), QStringLiteral("Converting x data |"));
}

TEST_F(WindowRowsMix, EndingTheLiveRowsSparesTheEndedOnesAndTheException)
{
    // The second argument spares row 2, so only row 3, the one live row left, is cancelled.
    // endedRows then lists rows 3 and 1 in that order.
    rows.endLive(RowState::Cancelled, 2);
    EXPECT_EQ(rows.at(1).state, RowState::Failed);
    EXPECT_EQ(rows.at(2).state, RowState::Converting);
    EXPECT_EQ(rows.at(3).state, RowState::Cancelled);
    EXPECT_EQ(status(3), QStringLiteral("Cancelled"));
    EXPECT_EQ(rows.endedRows(), (QList<int>{3, 1}));
}

TEST_F(WindowRowsMix, AnEndedRowIsNotStartedAgainAndALiveStateEndsNothing)
{
    // Starting a conversion on an ended row changes neither its state nor its output.
    rows.startConverting(1, QStringLiteral("/v/A.avi"));
    EXPECT_EQ(rows.at(1).state, RowState::Failed);
    EXPECT_TRUE(rows.at(1).output.isEmpty());
    // Converting is not an ending state, so end() leaves the row as it was.
    rows.end(3, RowState::Converting);
    EXPECT_EQ(rows.at(3).state, RowState::Downloading);
}

TEST_F(WindowRowsMix, RowsAreFoundByTargetAndRenumberedWhenOneGoes)
{
    // An unknown target gives 0, which is never a row number.
    EXPECT_EQ(rows.indexOfTarget(QStringLiteral("/v/C.flv")), 3);
    EXPECT_EQ(rows.indexOfTarget(QStringLiteral("/v/D.flv")), 0);
    // After row 1 is removed, the rows that follow move up one: C.flv is now row 2.
    rows.remove(1);
    EXPECT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.indexOfTarget(QStringLiteral("/v/C.flv")), 2);
    EXPECT_EQ(rows.at(1).key, QStringLiteral("b"));
    // Index 0 and index 3, past the two remaining rows, are both ignored and the count stays 2.
    rows.remove(0); // no such row
    rows.remove(3);
    EXPECT_EQ(rows.count(), 2);
}

} // namespace
} // namespace vidmora::test
