/*
 * Turns desktop calls into plain public data: a test sets answers, paths and dates first, runs the
 * code under test, then compares what was recorded. Open, save and folder dialogs have separate
 * request lists and answer queues, so order is kept within one kind of dialog but not between
 * kinds. Records pile up over the object's life, as no method here clears them.
 */
#pragma once

#include "core/Platform.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

// A platform for tests: records every message and request, answers dialogs
// from queues (an empty queue answers "cancelled"), never blocks.
class ScriptedPlatform : public Kvelar::Platform
{
public:
    struct Message
    {
        enum Kind { Error, Information } kind;
        QString text;
        bool operator==(const Message &o) const { return kind == o.kind && text == o.text; }
    };

    QList<Message> messages;
    QList<Kvelar::OpenFileRequest> fileRequests;
    QList<QPair<QString, QString>> folderRequests; // prompt, initial folder
    // A queued nullopt cancels one dialog and lets later ones succeed: with nullopt then "a.ltx",
    // the first call is cancelled, the second gets "a.ltx", the third is cancelled again.
    QQueue<std::optional<QString>> fileAnswers;
    QQueue<std::optional<QString>> folderAnswers;
    QList<Kvelar::OpenFileRequest> saveRequests;
    QQueue<std::optional<QString>> saveAnswers;
    QStringList viewerStarts;
    bool viewerWorks = true;
    QString clipboard;
    QList<QUrl> openedUrls;
    // Fixed, so date text is the same on every run: 16.12.2026 in the format below.
    QDate todayDate = QDate(2026, 12, 16);
    QString dateFormat = QStringLiteral("dd.MM.yyyy");
    QString exeDir;
    QString configDir;
    QList<quint16> waits;
    std::function<void()> duringWait;

    QStringList texts() const
    {
        QStringList result;
        for (const Message &m : messages)
            result << m.text;
        return result;
    }

    void showError(const QString &text) override { messages.append({Message::Error, text}); }
    void showInformation(const QString &text) override { messages.append({Message::Information, text}); }
    std::optional<QString> openFile(const Kvelar::OpenFileRequest &request) override
    {
        fileRequests.append(request);
        // The emptiness check must come first, since dequeue needs an element to take.
        return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.dequeue();
    }
    std::optional<QString> saveFile(const Kvelar::OpenFileRequest &request) override
    {
        saveRequests.append(request);
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
    }
    std::optional<QString> chooseFolder(const QString &prompt, const QString &initialDir) override
    {
        folderRequests.append({prompt, initialDir});
        return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.dequeue();
    }
    bool startViewer(const QString &path) override
    {
        // Like the desktop's opener: nothing to open, nothing started.
        viewerStarts.append(path);
        // A failed start is still in viewerStarts, so a test can check the attempt as well as the
        // result.
        return viewerWorks && !path.isEmpty();
    }
    QString viewerName() const override { return QStringLiteral("xdg-open"); }
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        programStarts.append(QStringList{program} + arguments);
        return true;
    }
    QList<QStringList> programStarts;
    void setClipboardText(const QString &text) override { clipboard = text; }
    void openUrl(const QUrl &url) override { openedUrls.append(url); }
    // Returns at once; `duringWait` plays what a user does meanwhile.
    void waitSeconds(quint16 seconds) override
    {
        // Recorded before the callback, which therefore finds its own wait last in the list.
        waits.append(seconds);
        if (duringWait)
            duringWait();
    }
    QDate today() const override { return todayDate; }
    QString shortDateFormat() const override { return dateFormat; }
    QString executableDir() const override { return exeDir; }
    QString userConfigDir() const override { return configDir; }
};
