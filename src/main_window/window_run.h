#pragma once

// What the main window's request is doing, in one record without widgets: the
// window variables the handlers share (`IsConverting`, `SpinFrame`,
// `LastFileName`, `OutputExt`), the conversion under way and the files it
// leaves, and what follows from them: the status texts, the spinner's frames,
// which controls each moment switches. The variables change only through the
// named transitions below, one per event the window passes in, so that how the
// window moves from one state to the next can be read, and tested, here.

#include <QString>

#include <array>
#include <optional>
#include <span>

#include "main_window/window_files.h"
#include "main_window/window_rows.h"

namespace vidmora::main_window {

// How a moment switches a control.
enum class Switch {
    Keep,
    On,         // enabled, or shown
    Off,        // disabled, or hidden
    OnWithFile, // shown once a download has been started in this run (`LastFileName` not empty)
};

// The moments at which the window's controls switch.
enum class Moment {
    DownloadPressed,   // an accepted "Download" press
    RowQueued,         // `Add2DownQue` has added the row
    PageDone,          // the page step has queued its video
    Cleared,           // `ClearConts`
    BatchEnded,        // the download manager's batch has ended
    CancelKept,        // ... while a conversion runs: "Cancel" stays to stop it
    StepFailed,        // a step ended without a result and no conversion runs
    ConversionEnded,   // the converter's `Complete`
    CancelReleased,    // "Cancel" kept for a conversion goes with its end
    ConversionRefused, // the converter refused to start and no other conversion runs
    CancelPressed,
};

// The controls a moment switches.
enum class Control {
    Download, // "Download" (`Command1`) enabled
    Cancel,   // "Cancel" (`cmdCancel`) enabled
    Play,     // "Play" (`Button1`) shown
    Frame,    // the frame over the thumbnail's place (`Shape1`) shown
};

struct ControlSwitch {
    Control control = Control::Download;
    Switch change = Switch::Keep;
};

// What one moment does: `steps`, the controls it switches, in the order it
// switches them (the rest stay as they are). The order counts: a control that
// is disabled or hidden while it has the focus hands it to the next control in
// the tab order that can take it, so a moment that enables one button and
// disables another enables first.
struct MomentRow {
    Moment moment;
    std::array<ControlSwitch, 2> steps;

    // How the moment switches `control`.
    Switch of(Control control) const;
};

std::span<const MomentRow> momentTable();
const MomentRow &momentRow(Moment moment);

// How a conversion ended, and what the window shows for it.
struct ConversionEnd {
    ConversionFiles files;
    ConversionOutcome outcome = ConversionOutcome::Failed;
    // Written after the ready text when the conversion made nothing.
    std::optional<QString> statusAfter;
    RowState rowState = RowState::ConversionFailed; // how its row ends
};

// The text of a download's progress ("512.0 KB (50.0%)"): what is still to
// come, and the share received. None without an announced length.
std::optional<QString> downloadProgressText(qint64 CurBytes, qint64 MaxBytes);

class WindowRun final {
public:
    explicit WindowRun(QString siteDomain);

    // ---- The window variables, as the transitions below leave them
    bool IsConverting() const { return m_IsConverting; }
    qint16 SpinFrame() const { return m_SpinFrame; } // the spinner's next frame, 0 to 3
    const QString &LastFileName() const { return m_LastFileName; } // file name of the last download started
    const QString &OutputExt() const { return m_OutputExt; }       // extension of the last matched profile

    // ---- Status texts
    static QString startNotice() { return QStringLiteral("Welcome to Vidmora"); }
    static QString startText(); // at load
    QString readyText() const;  // `ClearConts`
    static QString fetchingText() { return QStringLiteral("Downloading Data ..."); }
    QString pageProgressText(qint32 bytesreceived, const QString &FileSize) const;
    QString pageReceivedText() const;
    static QString queuedText() { return QStringLiteral("Downloading ..."); }
    static QString doneText() { return QStringLiteral("Done"); }
    static QString downloadFailedText() { return QStringLiteral("Download failed"); }
    // What the rows show of the status line while a conversion runs.
    static QString rowSpinnerText(const QString &statusLine);
    // Which control a moment switches, `OnWithFile` resolved by `LastFileName`.
    MomentRow at(Moment moment) const;

    // ---- Load
    void windowLoaded(); // the spinner starts from its first frame

    // ---- The page
    // An accepted "Download" press: no conversion is taken as running, and the
    // page it asks for is handled.
    void pageRequested();
    bool pageDropped() const; // "Cancel" came while the page was on its way

    // ---- Downloads
    void downloadStarted(const QString &FileName); // `DownloadVmr`
    // A download has ended with its file: its conversion is asked for next.
    void downloadCompleted();
    // The batch has ended; with a conversion running, "Cancel" is kept for it.
    void batchEnded(bool conversionRuns);
    // A step ended without a result: true when the window goes back to idle,
    // false when a conversion still under way keeps it busy.
    bool stepFailed(bool conversionRuns);

    // ---- The conversion
    // The chosen format has no profile: nothing converts the download.
    void formatNotSupported();
    // `ConvertFLV` asks the driver for the conversion of `files`. When another
    // conversion runs the driver refuses, and that one keeps its files.
    void conversionAsked(const ConversionFiles &files, bool anotherRuns);
    // The download whose conversion is being asked for, while the driver is asked.
    const QString &startingSource() const { return m_startingSource; }
    // The driver refused (`ErrorEvent`, inside the request); unless another
    // conversion runs, nothing converts now.
    void conversionRefused(bool anotherRuns);
    // The driver has answered: started, or refused already. `extension`: the
    // matched profile's.
    void conversionAnswered(const QString &extension);
    const ConversionFiles &conversionFiles() const { return m_files; }
    // The frame for `SpinFrame`, which then moves on.
    QString turnSpinner();
    // The driver's `Complete`, with the converter's exit code: nothing
    // converts any more, and the spinner starts again from its first frame.
    ConversionEnd conversionEnded(int exitCode);
    // "Cancel" was kept for the conversion that has just ended: it goes now.
    bool releaseCancel();

    // ---- "Cancel"
    // "Cancel" pressed; true when it stops the conversion under way (the
    // window has a converter to stop, `converterThere`).
    bool cancelPressed(bool converterThere);

    // ---- The thumbnail
    // The request's thumbnail has been fetched into `folder`'s "fis.tmp".
    void thumbnailFetched(const QString &folder) { m_thumbnailFolder = folder; }
    // The folder the thumbnail was written in, whatever the folder box says
    // since; `saveFolder` when none has been written since the last deletion.
    QString thumbnailFolder(const QString &saveFolder) const { return m_thumbnailFolder.value_or(saveFolder); }
    void thumbnailDeleted() { m_thumbnailFolder.reset(); }

    // ---- "Play"
    // What "Play" opens: the last conversion's output where it was written,
    // while `LastFileName` still names that conversion's download; otherwise
    // the save folder, `LastFileName` and `OutputExt`.
    QString playPath(const QString &saveFolder) const;

private:
    QString m_siteDomain;
    bool m_IsConverting = false;
    qint16 m_SpinFrame = 0;
    QString m_LastFileName;
    QString m_OutputExt;

    ConversionFiles m_files;          // the conversion under way
    bool m_cancelled = false;         // ... which "Cancel" stopped
    QString m_startingSource;
    bool m_cancelKept = false;        // "Cancel" enabled for the running conversion only
    bool m_pageDropped = false;       // set by "Cancel", cleared by the next accepted "Download"
    std::optional<QString> m_thumbnailFolder;
    // The last conversion that started: its output, and its download.
    QString m_lastOutput;
    QString m_lastSource;
};

} // namespace vidmora::main_window
