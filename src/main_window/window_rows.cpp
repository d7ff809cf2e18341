/*
 * Keeps the download list's rows in list order, numbered from 1, and moves each from live states
 * (pending, downloading, converting) to an ended one. Once a row has ended, none of these methods
 * makes it live again. Its status text is set by the progress and spinner calls, and by the text
 * of its end.
 */
#include "main_window/window_rows.h"

#include "profiles/not_supported_title.h"

namespace vidmora::main_window {

bool hasEnded(RowState state)
{
    switch (state) {
    case RowState::Pending:
    case RowState::Downloading:
    case RowState::Converting:
        return false;
    case RowState::Done:
    case RowState::Failed:
    case RowState::StartRefused:
    case RowState::ConversionFailed:
    case RowState::Cancelled:
    case RowState::NotSupported:
        return true;
    }
    // Reached only by a value outside the enum, which then counts as live.
    return false;
}

QString stateText(RowState state)
{
    switch (state) {
    case RowState::Pending:
        return QStringLiteral("Pending...");
    case RowState::Downloading:
    case RowState::Converting:
    case RowState::StartRefused:
        return QString();
    case RowState::Done:
        return QStringLiteral("Done");
    case RowState::Failed:
        return QStringLiteral("Error");
    case RowState::ConversionFailed:
        return QStringLiteral("Conversion failed");
    case RowState::Cancelled:
        return QStringLiteral("Cancelled");
    case RowState::NotSupported:
        return QString::fromLatin1(profiles::kNotSupportedTitle); // the box that says why has this title
    }
    return QString();
}

int DownloadRows::indexOfTarget(const QString &target) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).target == target)
            return i + 1;
    }
    return 0;
}

void DownloadRows::append(const QString &key, const QString &target)
{
    m_rows.append(DownloadRow{key, target, QString(), RowState::Pending, stateText(RowState::Pending)});
}

void DownloadRows::remove(int index)
{
    if (index >= 1 && index <= count())
        m_rows.removeAt(index - 1);
}

void DownloadRows::showProgress(const QString &text, const QString &target)
{
    // Ended rows take the progress text too, not only the live ones.
    for (DownloadRow &row : m_rows)
        row.status = text;
    const int index = indexOfTarget(target);
    // Only a pending row moves on, so a converting or ended row with the same target keeps its
    // state.
    if (index != 0 && m_rows[index - 1].state == RowState::Pending)
        m_rows[index - 1].state = RowState::Downloading;
}

void DownloadRows::showConverting(const QString &text)
{
    for (DownloadRow &row : m_rows) {
        if (!hasEnded(row.state))
            row.status = text;
    }
}

void DownloadRows::startConverting(int index, const QString &output)
{
    if (index < 1 || index > count() || hasEnded(m_rows[index - 1].state))
        return;
    m_rows[index - 1].state = RowState::Converting;
    m_rows[index - 1].output = output;
}

void DownloadRows::end(int index, RowState state)
{
    // A live state is ignored here, so this call never reopens a row.
    if (index < 1 || index > count() || !hasEnded(state))
        return;
    m_rows[index - 1].state = state;
    const QString text = stateText(state);
    // StartRefused has an empty text, so that row keeps whatever it showed last.
    if (!text.isEmpty())
        m_rows[index - 1].status = text;
}

void DownloadRows::endLive(RowState state, int exceptIndex)
{
    for (int i = 1; i <= count(); ++i) {
        if (i != exceptIndex && !hasEnded(m_rows[i - 1].state))
            end(i, state);
    }
}

QList<int> DownloadRows::endedRows() const
{
    QList<int> ended;
    // Last first: with rows 2 and 4 ended this gives [4, 2], and removing 4 leaves row 2 at its
    // number.
    for (int i = count(); i >= 1; --i) {
        if (hasEnded(m_rows[i - 1].state))
            ended.append(i);
    }
    return ended;
}

} // namespace vidmora::main_window
