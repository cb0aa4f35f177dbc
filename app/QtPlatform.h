#pragma once

#include "core/Platform.h"

#include <QPointer>
#include <QWidget>

namespace Kvelar {

// The platform on Qt: message boxes, dialogs, the desktop's file opener as
// the text viewer, the clipboard and the URL opener.
class QtPlatform : public Platform
{
public:
    void setParentWindow(QWidget *window) { m_window = window; }

    void showError(const QString &text) override;
    void showInformation(const QString &text) override;
    std::optional<QString> openFile(const OpenFileRequest &request) override;
    std::optional<QString> saveFile(const OpenFileRequest &request) override;
    std::optional<QString> chooseFolder(const QString &prompt, const QString &initialDir) override;
    bool startViewer(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
    QString viewerName() const override;
    void setClipboardText(const QString &text) override;
    void openUrl(const QUrl &url) override;
    void waitSeconds(quint16 seconds) override;
    QDate today() const override;
    QString shortDateFormat() const override;
    QString executableDir() const override;
    QString userConfigDir() const override;

private:
    QPointer<QWidget> m_window;
};

// "desc (*.a) |*.a|desc2 (*.*) |*.*|" as Qt's dialogs take filters.
QStringList qtFileFilters(const QString &filter);

} // namespace Kvelar
