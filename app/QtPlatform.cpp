/*
 * Answers the program's requests for message boxes, file dialogs, the clipboard, dates, waits and
 * program starts by passing them to Qt. The open and save dialogs share one path: qtFileFilters
 * cuts the filter string into Qt filters, nativeGamePath turns the start folder into one for this
 * system, and a cancelled dialog comes back as an empty optional. Boxes and dialogs are placed
 * over m_window, a QPointer that turns null by itself when the window is destroyed.
 */
#include "app/QtPlatform.h"

#include <QProcess>

#include "core/GamePaths.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QEventLoop>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

namespace Kvelar {

void QtPlatform::showError(const QString &text)
{
    QMessageBox::critical(m_window, QCoreApplication::translate("QtPlatform", "Ошибка"), text, QMessageBox::Ok);
}

void QtPlatform::showInformation(const QString &text)
{
    QMessageBox::information(m_window, QCoreApplication::translate("QtPlatform", "Информация"), text, QMessageBox::Ok);
}

QStringList qtFileFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // The parts come in pairs of description and pattern, and the pattern half is dropped because
    // Qt reads the pattern from the brackets in the description. "a (*.a) |*.a|b (*.*) |*.*|"
    // splits into five parts, the last one empty after the closing bar; the steps at 0 and 2 give
    // "a (*.a)" and "b (*)", and 4 + 1 < 5 fails, so the empty part adds no filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // "*.*" means every file on Windows; on Linux many files have no dot.
        description.replace(QLatin1String("(*.*)"), QLatin1String("(*)"));
        filters << description;
    }
    return filters;
}

std::optional<QString> QtPlatform::openFile(const OpenFileRequest &request)
{
    const QStringList filters = qtFileFilters(request.filter);
    // The request counts filters from 1 and the list from 0. value() gives an empty string outside
    // the list, so an index of 0 or one too high preselects no filter instead of reading past the
    // end.
    QString selected = filters.value(request.filterIndex - 1);
    const QString path = QFileDialog::getOpenFileName(m_window, request.title,
                                                      nativeGamePath(request.initialDir),
                                                      filters.join(QLatin1String(";;")), &selected);
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

std::optional<QString> QtPlatform::saveFile(const OpenFileRequest &request)
{
    const QStringList filters = qtFileFilters(request.filter);
    QString selected = filters.value(request.filterIndex - 1);
    // Nothing is written here: the caller gets just the path. Qt's dialog itself asks before an
    // existing file is accepted, since DontConfirmOverwrite is not passed.
    const QString path = QFileDialog::getSaveFileName(m_window, request.title, nativeGamePath(request.initialDir),
                                                      filters.join(QLatin1String(";;")), &selected);
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

std::optional<QString> QtPlatform::chooseFolder(const QString &prompt, const QString &initialDir)
{
    const QString path = QFileDialog::getExistingDirectory(m_window, prompt, initialDir,
                                                           QFileDialog::ShowDirsOnly);
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

void QtPlatform::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

void QtPlatform::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void QtPlatform::waitSeconds(quint16 seconds)
{
    // Sleeps in the event loop between events: no core spins while waiting.
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    // User input, timers and repaints are still handled during the wait, so other handlers can run
    // before this method returns. With 0 seconds the timer ends the loop as soon as its events are
    // processed.
    QEventLoop loop;
    QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
    loop.exec();
}

QDate QtPlatform::today() const
{
    return QDate::currentDate();
}

QString QtPlatform::shortDateFormat() const
{
    // The settings page writes, reads and shows its last date in this one format.
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

QString QtPlatform::executableDir() const
{
    return QCoreApplication::applicationDirPath();
}

bool QtPlatform::startProgram(const QString &program, const QStringList &arguments)
{
    // The program outlives this one and is not waited for; the result tells whether it started,
    // not how it ended. The arguments go over as a list, so a space inside one does not split it.
    return QProcess::startDetached(program, arguments);
}

} // namespace Kvelar
