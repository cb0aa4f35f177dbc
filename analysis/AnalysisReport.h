#pragma once

#include "analysis/ModAnalysis.h"

#include <QStringList>

namespace Kvelar {

// What an analysis shows, recorded as the window would show it: the lists,
// the labels (which start at "0", as the window's do), the status bar, the
// busy line and every message.
class AnalysisReport : public AnalysisView
{
public:
    QStringList processed, missing, items, errors;
    QString processedLabel = QStringLiteral("0");
    QString missingLabel = QStringLiteral("0");
    QString itemsLabel = QStringLiteral("0");
    QString status, busy;

    void addMissingFile(const QString &path) override { missing.append(path); }
    void setFileCounts(int processedCount, int missingCount) override
    {
        processedLabel = QString::number(processedCount);
        missingLabel = QString::number(missingCount);
    }
    void clearCatalogue() override { items.clear(); }
    void addProcessedFile(const QString &path) override { processed.append(path); }
    void addItem(const QString &name) override { items.append(name); }
    void setItemCount(int count) override { itemsLabel = QString::number(count); }
    void setModVersion(const QString &text) override { status = text; }
    void setBusyText(const QString &text) override { busy = text; }
    void showError(const QString &text) override { errors.append(text); }
};

} // namespace Kvelar
