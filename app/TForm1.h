#pragma once

#include "app/WindowLayout.h"
#include "app/Page.h"

#include <QWidget>
#include <memory>

class AboutPage;
class AnalysisPage;
class CheckPage;
class ModsPage;
class EditorPage;
class PricesPage;
class SettingsPage;

namespace Kvelar {
class Platform;
}
namespace Ui {
class TForm1;
}

// The program's one window: it builds the form, creates one class per page
// (each holding that page's handlers and state), owns what the pages share
// (the working state, the game-tree cache, undo), and shows what a handler
// lets through as an error box.
// Where a window of `frame` (title bar and borders included) goes so that
// all of it lies in `available` (the screen without its taskbar): moved by
// as little as it must, its top left kept visible when it is larger.
QRect keptOnScreen(const QRect &frame, const QRect &available);

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(Kvelar::Platform &platform, QWidget *parent = nullptr);
    ~TForm1() override;

    Kvelar::WorkingState &state() { return m_shared.state; }
    Kvelar::Platform &platform() { return m_platform; }
    // The controls under their designer names, for the tests that drive them.
    Ui::TForm1 *controls() const { return ui.get(); }

    AnalysisPage &analysis() { return *m_analysis; }
    CheckPage &check() { return *m_check; }
    EditorPage &editor() { return *m_editor; }
    PricesPage &prices() { return *m_prices; }
    ModsPage &mods() { return *m_mods; }
    SettingsPage &settings() { return *m_settings; }
    AboutPage &about() { return *m_about; }

    // Start-up and the counter reset.
    void Create();
    void ResetCounters();

signals:
    // The mod check has shown its findings.
    void checkFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The first show: the window is moved inside the screen's free area.
    void showEvent(QShowEvent *event) override;
    // The extra room goes to the lists.
    void resizeEvent(QResizeEvent *event) override;
    // The size, place and maximised state are kept in the settings file.
    void closeEvent(QCloseEvent *event) override;

private:
    void decorate();
    // Runs a handler; an error it lets through is shown and the window goes on.
    void guarded(const std::function<void()> &handler);

    std::unique_ptr<Ui::TForm1> ui;
    Kvelar::Platform &m_platform;
    WindowShared m_shared;
    std::unique_ptr<EditorPage> m_editor;
    std::unique_ptr<AnalysisPage> m_analysis;
    std::unique_ptr<SettingsPage> m_settings;
    std::unique_ptr<CheckPage> m_check;
    std::unique_ptr<PricesPage> m_prices;
    std::unique_ptr<ModsPage> m_mods;
    std::unique_ptr<AboutPage> m_about;
    bool m_placed = false;
    WindowLayout m_layout;
    // The window as the settings file keeps it ([Window]), applied at the first show.
    void restoreWindow();
    void keepWindow();
};
