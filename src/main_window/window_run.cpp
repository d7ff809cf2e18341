#include "main_window/window_run.h"

#include <QLatin1StringView>

#include <array>

namespace vidmora::main_window {
namespace {

using S = Switch;

using C = Control;

// What each moment of a request does to the controls (the design values hold
// after load), each row in the order its procedure switches them. The first
// three rows are the request road's own; the others are where the download
// list and the conversion switch the buttons.
constexpr std::array<MomentRow, 11> kMoments = {{
    //  moment                     switches, in order
    {Moment::DownloadPressed,      {{{C::Play, S::Off}, {C::Frame, S::On}}}},
    // "Cancel" first: disabling "Download" hands its focus on to "Cancel".
    {Moment::PageDone,             {{{C::Cancel, S::On}, {C::Download, S::Off}}}},
    {Moment::Cleared,              {{{C::Download, S::On}, {C::Play, S::OnWithFile}}}},
    {Moment::RowQueued,            {{{C::Download, S::On}}}},
    {Moment::BatchEnded,           {{{C::Cancel, S::Off}}}},
    {Moment::CancelKept,           {{{C::Cancel, S::On}}}},
    {Moment::StepFailed,           {{{C::Download, S::On}}}},
    {Moment::ConversionEnded,      {{{C::Download, S::On}}}},
    {Moment::CancelReleased,       {{{C::Cancel, S::Off}}}},
    {Moment::ConversionRefused,    {{{C::Download, S::On}}}},
    {Moment::CancelPressed,        {{{C::Download, S::On}}}},
}};

} // namespace

std::span<const MomentRow> momentTable() { return kMoments; }

const MomentRow &momentRow(Moment moment)
{
    for (const MomentRow &row : kMoments) {
        if (row.moment == moment)
            return row;
    }
    // Every moment has its row (the tests check it); a new one without a row switches nothing.
    static constexpr MomentRow none{Moment::CancelPressed, {}};
    return none;
}

Switch MomentRow::of(Control control) const
{
    for (const ControlSwitch &step : steps) {
        if (step.control == control && step.change != Switch::Keep)
            return step.change;
    }
    return Switch::Keep;
}

std::optional<QString> downloadProgressText(qint64 CurBytes, qint64 MaxBytes)
{
    // No announced length: nothing to divide by.
    if (MaxBytes == 0)
        return std::nullopt;
    const qint64 remaining = MaxBytes - CurBytes;
    QString size;
    if (remaining < 1048576)
        size = QString::number(double(remaining) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    else
        size = QString::number(double(remaining) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
    return size + QStringLiteral(" (") + QString::number(double(CurBytes) / double(MaxBytes) * 100.0, 'f', 1)
        + QStringLiteral("%)");
}

WindowRun::WindowRun(QString siteDomain)
    : m_siteDomain(std::move(siteDomain))
{
}

QString WindowRun::startText() { return startNotice() + QStringLiteral(" - Ready for converting ..."); }

QString WindowRun::readyText() const
{
    return QStringLiteral("Ready for converting ") + m_siteDomain + QStringLiteral(" movies !");
}

QString WindowRun::pageProgressText(qint32 bytesreceived, const QString &FileSize) const
{
    return QStringLiteral("Please Wait... Receiving Vidmora buffers ... ") + QString::number(bytesreceived)
        + QStringLiteral(" Bytes Received: ") + FileSize;
}

QString WindowRun::pageReceivedText() const
{
    return QStringLiteral("Data Recieved / ") + m_siteDomain + QStringLiteral(" ID Recieved");
}

QString WindowRun::turnSpinner()
{
    static constexpr QLatin1StringView endings[] = {QLatin1StringView(" data |"), QLatin1StringView(" data /"),
                                                    QLatin1StringView(" data -"), QLatin1StringView(" data \\")};
    const QString frame = QStringLiteral("Converting ") + m_siteDomain + endings[m_SpinFrame];
    m_SpinFrame = static_cast<qint16>((m_SpinFrame + 1) % 4);
    return frame;
}

QString WindowRun::rowSpinnerText(const QString &statusLine)
{
    return QString(statusLine).remove(QStringLiteral("Wait "));
}

MomentRow WindowRun::at(Moment moment) const
{
    MomentRow row = momentRow(moment);
    for (ControlSwitch &step : row.steps) {
        if (step.change == Switch::OnWithFile)
            step.change = m_LastFileName.isEmpty() ? Switch::Keep : Switch::On;
    }
    return row;
}

void WindowRun::windowLoaded() { m_SpinFrame = 0; }

void WindowRun::pageRequested()
{
    m_IsConverting = false;
    m_pageDropped = false;
}

bool WindowRun::pageDropped() const { return m_pageDropped; }

void WindowRun::downloadStarted(const QString &FileName) { m_LastFileName = FileName; }

void WindowRun::downloadCompleted() { m_IsConverting = true; }

void WindowRun::formatNotSupported() { m_IsConverting = false; }

void WindowRun::conversionAsked(const ConversionFiles &files, bool anotherRuns)
{
    // Known before the start, since a refused start reports inside the call.
    if (!anotherRuns) {
        m_files = files;
        m_cancelled = false;
    }
    m_startingSource = files.source;
}

void WindowRun::conversionAnswered(const QString &extension)
{
    m_OutputExt = extension;
    // A started conversion writes where its download went, whatever the folder
    // box says later; "Play" opens that file while its name is the last one.
    if (!m_files.isEmpty() && m_files.source == m_startingSource) {
        m_lastOutput = m_files.output;
        m_lastSource = m_files.source;
    }
    m_startingSource.clear();
}

void WindowRun::conversionRefused(bool anotherRuns)
{
    // Refused because another conversion runs: that one goes on.
    m_IsConverting = anotherRuns;
    if (!anotherRuns)
        m_files = {};
}

ConversionEnd WindowRun::conversionEnded(int exitCode)
{
    ConversionEnd end;
    end.files = m_files;
    end.outcome = conversionOutcome(m_files, exitCode, m_cancelled);
    switch (end.outcome) {
    case ConversionOutcome::Converted:
        end.rowState = RowState::Done;
        break;
    case ConversionOutcome::Cancelled:
        end.statusAfter = QStringLiteral("Conversion cancelled");
        end.rowState = RowState::Cancelled;
        break;
    case ConversionOutcome::Failed:
        end.statusAfter = QStringLiteral("Conversion failed - the downloaded video is kept");
        end.rowState = RowState::ConversionFailed;
        break;
    }
    m_files = {};
    m_cancelled = false;
    m_IsConverting = false;
    m_SpinFrame = 0;
    return end;
}

bool WindowRun::cancelPressed(bool converterThere)
{
    // Only a conversion the window knows of is stopped.
    const bool stopsConverter = m_IsConverting && converterThere;
    m_pageDropped = true;
    if (stopsConverter)
        m_cancelled = true;
    return stopsConverter;
}

void WindowRun::batchEnded(bool conversionRuns)
{
    if (conversionRuns)
        m_cancelKept = true;
}

bool WindowRun::releaseCancel()
{
    const bool kept = m_cancelKept;
    m_cancelKept = false;
    return kept;
}

bool WindowRun::stepFailed(bool conversionRuns)
{
    // A conversion that is still under way keeps the window busy until its end.
    m_IsConverting = conversionRuns;
    return !conversionRuns;
}

QString WindowRun::playPath(const QString &saveFolder) const
{
    if (!m_lastOutput.isEmpty() && m_lastSource.endsWith(QLatin1Char('/') + m_LastFileName + QLatin1String(".flv")))
        return m_lastOutput;
    return saveFolder + QStringLiteral("/") + m_LastFileName + m_OutputExt;
}

} // namespace vidmora::main_window
