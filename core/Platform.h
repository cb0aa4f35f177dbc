#pragma once

#include <QDate>
#include <QString>
#include <QUrl>
#include <optional>

namespace Kvelar {

struct OpenFileRequest
{
    QString filter;      // "text (*.ext) |*.ext|..." as the dialog shows it
    int filterIndex = 1; // 1-based
    QString title;
    QString initialDir;
};

// Everything the handlers need from outside the program: message boxes,
// dialogs, the text viewer, the clipboard, URLs, dates and where the program
// lives. The window uses a Qt implementation; tests script one.
class Platform
{
public:
    virtual ~Platform() = default;

    // Modal boxes with a single OK button.
    virtual void showError(const QString &text) = 0;
    virtual void showInformation(const QString &text) = 0;

    // The chosen file's full path, or nothing when cancelled.
    virtual std::optional<QString> openFile(const OpenFileRequest &request) = 0;
    // The path a file is to be saved at (the dialog asks before replacing
    // one), or nothing when cancelled.
    virtual std::optional<QString> saveFile(const OpenFileRequest &request) = 0;
    // The chosen folder, or nothing when cancelled.
    virtual std::optional<QString> chooseFolder(const QString &prompt, const QString &initialDir) = 0;

    // Starts the text viewer on `path` (none when empty) without waiting for
    // it. False when nothing could be started.
    virtual bool startViewer(const QString &path) = 0;
    // What startViewer tries to start, as the failure message names it.
    virtual QString viewerName() const = 0;
    // Starts a program with its arguments, each passed as it is, no shell
    // between; false when it cannot be started.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;

    virtual void setClipboardText(const QString &text) = 0;
    virtual void openUrl(const QUrl &url) = 0;

    // Lets the window handle its events for `seconds`, then returns.
    virtual void waitSeconds(quint16 seconds) = 0;
    virtual QDate today() const = 0;
    // The user's short date format, as a QDate format string.
    virtual QString shortDateFormat() const = 0;
    // Folder of the running executable, without a trailing separator.
    virtual QString executableDir() const = 0;
    // Where the settings file lives when the executable's folder is read-only.
    virtual QString userConfigDir() const = 0;
};

} // namespace Kvelar
