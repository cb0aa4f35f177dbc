#include "QtPlatform.h"

#include "GamePaths.h"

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
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace Kvelar {

void QtPlatform::showError(const QString &text)
{
    QMessageBox::critical(m_window, QStringLiteral("Ошибка"), text, QMessageBox::Ok);
}

void QtPlatform::showInformation(const QString &text)
{
    QMessageBox::information(m_window, QStringLiteral("Информация"), text, QMessageBox::Ok);
}

QStringList qtFileFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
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
    QString selected = filters.value(request.filterIndex - 1);
    const QString path = QFileDialog::getOpenFileName(m_window, request.title,
                                                      nativeGamePath(request.initialDir),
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

bool QtPlatform::startViewer(const QString &path)
{
#ifdef Q_OS_WIN
    const QString windowsDir = qEnvironmentVariable("SystemRoot", QStringLiteral("C:\\Windows"));
    const QString notepad = windowsDir + QStringLiteral("\\System32\\notepad.exe");
    return QProcess::startDetached(notepad, path.isEmpty() ? QStringList() : QStringList{path});
#else
    // The path is one argument, never shell text.
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
#endif
}

QString QtPlatform::viewerName() const
{
#ifdef Q_OS_WIN
    return QStringLiteral("notepad.exe");
#else
    return QStringLiteral("xdg-open");
#endif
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
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

QString QtPlatform::executableDir() const
{
    return QCoreApplication::applicationDirPath();
}

QString QtPlatform::userConfigDir() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

} // namespace Kvelar
