/*
 * Runs the program's window: it sets up the form, creates the page objects and links them through
 * callbacks, and keeps the window's place and size between runs. The pages must exist before
 * Create selects an edition, because that selection makes the settings page load it and notify the
 * others. The first show puts the stored geometry back and then moves the frame into the screen's
 * free area, a resize passes the extra room to the layout, and closing stores the geometry.
 * Handlers run by the pages go through guarded, which turns their exceptions into error boxes.
 */
#include "app/TForm1.h"

#include "app/AboutPage.h"
#include "app/AnalysisPage.h"
#include "app/CheckPage.h"
#include "app/ModsPage.h"
#include "app/EditorPage.h"
#include "app/PricesPage.h"
#include "app/SettingsPage.h"

#include "about/AboutInfo.h"
#include "core/Editions.h"
#include "core/FixedTexts.h"
#include "app/Pictures.h"
#include "core/Platform.h"
#include "core/TIniFile.h"
#include "ui_TForm1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

using namespace Kvelar;

TForm1::TForm1(Platform &platform, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm1>())
    , m_platform(platform)
{
    // Tahoma where the system has it; else a sans face of close metrics.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // Set in pixels, not points, because the form is laid out in fixed pixels: the text keeps its
    // proportion to the controls whatever font DPI the system reports.
    font.setPixelSize(11);
    setFont(font);
    ui->setupUi(this);
    setObjectName(QStringLiteral("Form1"));
    // Designer names must be C++ identifiers; the page keeps its real name.
    ui->SettingsSheet->setObjectName(QCoreApplication::translate("TForm1", "Настройка"));
    // Designed at 670 × 537, its least size; it grows from there.
    setMinimumSize(670, 537);
    resize(670, 537);
    move(309, 186);
    // Has to see the controls at their designed places, before the first resizeEvent shifts them,
    // since later sizes are worked out from the difference to 670 × 537.
    m_layout.remember(this);

    ui->UpDown1->setAssociate(ui->Edit3);
    ui->UpDown2->setAssociate(ui->Edit4);
    ui->Label29->setStyleSheet(QStringLiteral("color: red"));
    // The lists are of different classes, and the casts give the loop one common type. With
    // uniform sizes Qt may measure one row instead of every row, which matters for long lists.
    for (QListWidget *list : {static_cast<QListWidget *>(ui->ListBox1), static_cast<QListWidget *>(ui->ListBox2),
                              static_cast<QListWidget *>(ui->ListBox3), static_cast<QListWidget *>(ui->CheckListBox1),
                              static_cast<QListWidget *>(ui->CheckListBox2)}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
    }
    // The counts of «Инфо» grow with the tree: the words after them move
    // aside rather than be overlapped, never left of where they stand.
    ui->Label2->installEventFilter(this);
    // Label3 is watched too because it is both pushed by Label2 and itself pushes Label4.
    ui->Label3->installEventFilter(this);
    decorate();
    const Guard guard = [this](const std::function<void()> &handler) { guarded(handler); };
    // The editor page comes first because the analysis and settings pages are handed a reference
    // to it. Members are destroyed in reverse order of declaration, so it also outlives them.
    m_editor = std::make_unique<EditorPage>(ui.get(), m_platform, m_shared, guard);
    m_analysis = std::make_unique<AnalysisPage>(ui.get(), m_platform, m_shared, guard, *m_editor, [this] { ResetCounters(); });
    m_settings = std::make_unique<SettingsPage>(ui.get(), m_platform, m_shared, guard, *m_editor);
    m_check = std::make_unique<CheckPage>(ui.get(), m_platform, m_shared, guard, [this] { emit checkFinished(); });
    m_prices = std::make_unique<PricesPage>(ui.get(), m_platform, m_shared, guard);
    m_mods = std::make_unique<ModsPage>(ui.get(), m_platform, m_shared, guard);
    m_about = std::make_unique<AboutPage>(ui.get(), m_platform, m_shared, guard);
    // Set once the three pages it calls exist, and before Create, whose loading of an edition
    // already reaches it through dropWhatWasRead.
    m_settings->forgetPages = [this] {
        m_check->forgetFindings();
        m_prices->forgetPrices();
        m_mods->showForGame();
    };
    m_analysis->analysed = [this] { m_mods->showForGame(); };
    Create();
}

// The pages go first (a running check ends first), then the controls.
TForm1::~TForm1() = default;

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == ui->Label2 || watched == ui->Label3)) {
        const auto follow = [](QWidget *leader, QWidget *follower, int home) {
            // right() is the last pixel inside the label. A leader at 100 with width 40 ends at
            // 139, so the follower goes to 144; with width 15 it ends at 114, and 119 is left of
            // home 126, so the follower stays at 126.
            follower->move(qMax(home, leader->geometry().right() + 5), follower->y());
        };
        follow(ui->Label2, ui->Label3, 126);
        // Done in the same call as the step above: when Label3 is pushed aside it gets a move
        // event, not a resize, so the filter would not run again for Label4.
        follow(ui->Label3, ui->Label4, 218);
    }
    // The event is watched and not consumed, so the label still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

QRect keptOnScreen(const QRect &frame, const QRect &available)
{
    QRect placed = frame;
    const auto fit = [](int at, int size, int low, int room) {
        // On a free height of 728 from 0, a frame 570 high at 186 is clamped to 728 - 570 = 158. A
        // frame as large as the room or larger goes to the low edge, which keeps the title bar in
        // view and also spares std::clamp an upper bound below its lower one, which it does not
        // allow.
        return size >= room ? low : std::clamp(at, low, low + room - size);
    };
    placed.moveTo(fit(frame.x(), frame.width(), available.x(), available.width()),
                  fit(frame.y(), frame.height(), available.y(), available.height()));
    return placed;
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Passes the growth since the designed size, not since the last resize: at 800 × 600 it is 130
    // × 63, and back at 670 × 537 it is zero, so rounding can't add up. The minimum size keeps it
    // from going negative.
    m_layout.apply(size() - QSize(670, 537));
}

namespace {

const QString WindowSection = QStringLiteral("Window");

} // namespace

void TForm1::restoreWindow()
{
    const QString file = m_settings->settingsFilePath();
    if (!QFileInfo::exists(file))
        return;
    const TIniFile ini(file, IniText::SettingsFile);
    const QStringList parts = ini.ReadString(WindowSection, QStringLiteral("Geometry"), QString()).split(QLatin1Char(','));
    if (parts.size() == 4) {
        bool ok = true;
        int v[4];
        // The loop ends at the first part that is no number. Without the test of ok, the next good
        // number would set it to true again and hide the failure.
        for (int i = 0; i < 4 && ok; ++i)
            v[i] = parts[i].trimmed().toInt(&ok);
        // Tests ok first, since a failed parse leaves part of v unset. "309,186,670,537" is taken,
        // while a width of 600 is refused and the designed geometry stays. The position is not
        // judged here: showEvent corrects it afterwards.
        if (ok && v[2] >= minimumWidth() && v[3] >= minimumHeight() && v[2] < 20000 && v[3] < 20000)
            setGeometry(v[0], v[1], v[2], v[3]);
    }
    // Applied after the geometry, so that leaving the maximised state returns to the stored size.
    if (ini.ReadString(WindowSection, QStringLiteral("Maximized"), QString()) == QLatin1String("1"))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TForm1::keepWindow()
{
    // Only into a settings file the modder has: closing makes none.
    const QString file = m_settings->settingsFilePath();
    if (!QFileInfo::exists(file))
        return;
    // Closing does not go through guarded, so a failed write has to be caught here, or it would
    // escape from Qt's event handling.
    try {
        TIniFile ini(file, IniText::SettingsFile);
        // A maximised window's own geometry is the whole screen; normalGeometry is the size it
        // goes back to, and that is the one worth storing.
        const QRect g = isMaximized() ? normalGeometry() : geometry();
        // Left, top, width and height, in the order restoreWindow reads them.
        ini.WriteString(WindowSection, QStringLiteral("Geometry"), QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
        ini.WriteString(WindowSection, QStringLiteral("Maximized"), isMaximized() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const EIniFileException &) {
        // A settings file that cannot be written keeps its old place.
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    keepWindow();
    QWidget::closeEvent(event);
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event whenever the window is shown again; placing it each time would undo a
    // move the user has made since.
    if (m_placed)
        return;
    m_placed = true;
    restoreWindow();
    // The designed place is for the original's screens: on a small one, or
    // at 150 %, the status bar would sit under the taskbar. Once shown, the
    // frame's borders and title bar are known.
    QTimer::singleShot(0, this, [this] {
        if (const QScreen *shown = screen()) {
            const QRect frame = frameGeometry();
            const QRect placed = keptOnScreen(frame, shown->availableGeometry());
            // Moves by the difference and not at all when the frame already fits, so a window that
            // was stored in a good place stays there.
            if (placed.topLeft() != frame.topLeft())
                move(pos() + (placed.topLeft() - frame.topLeft()));
        }
    });
}

void TForm1::guarded(const std::function<void()> &handler)
{
    try {
        // Exceptions must not travel through Qt's event loop, so they end here. The settings
        // file's exception carries a QString message and has its own branch; other standard
        // exceptions are shown by their what() text, read as UTF-8.
        handler();
    } catch (const EIniFileException &e) {
        m_platform.showError(e.message());
    } catch (const std::exception &e) {
        m_platform.showError(QString::fromStdString(e.what()));
    }
}

void TForm1::decorate()
{
    const auto icon = [this](QStyle::StandardPixmap which) { return style()->standardIcon(which); };
    ui->BitBtn1->setIcon(icon(QStyle::SP_FileDialogContentsView));
    ui->BitBtn2->setIcon(icon(QStyle::SP_FileDialogNewFolder));
    ui->BitBtn3->setIcon(icon(QStyle::SP_TrashIcon));
    ui->BitBtn4->setIcon(icon(QStyle::SP_ArrowRight));
    ui->BitBtn5->setIcon(icon(QStyle::SP_DialogDiscardButton));
    ui->BitBtn6->setIcon(icon(QStyle::SP_DialogSaveButton));
    ui->BitBtn7->setIcon(icon(QStyle::SP_DirOpenIcon));
    ui->BitBtn8->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    ui->BitBtn9->setIcon(icon(QStyle::SP_DialogSaveButton));
    ui->Image1->setPixmap(Pictures::emblem(217));
    ui->Image3->setPixmap(Pictures::emblem(33));
    ui->Image4->setPixmap(Pictures::banner(96, 64));

    // The fonts start as copies of the window's font, so the constructor has to set that one
    // before decorate is called.
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(19);
    ui->Label21->setFont(title);
    QFont contact = font();
    contact.setBold(true);
    contact.setPixelSize(13);
    ui->Label24->setFont(contact);
    ui->Label24->setCaption(Kvelar::About::CreditLine);
    ui->Label24->setToolTip(Kvelar::About::ContactAddress);
    ui->Label30->setCaption(Kvelar::About::SupportedSystems);
}

void TForm1::Create()
{
    ResetCounters();
    // Fires RadioGroupClick: loads the edition shown last, else SoC.
    ui->RadioGroup1->setItemIndex(m_settings ? m_settings->lastEdition() : 0);
    // Filled in the order of editions(), so a button's index is the index that editionAt and
    // lastEdition work with.
    QStringList titles;
    for (const Edition &edition : editions())
        titles.append(edition.title());
    ui->RadioGroup1->setItems(titles);
    // The editor's save, add and delete buttons borrow their captions from the settings page's
    // buttons, so a changed wording needs to be made just once.
    ui->BitBtn9->setText(ui->BitBtn6->text());
    ui->BitBtn4->setText(ui->BitBtn2->text());
    ui->BitBtn5->setText(ui->BitBtn3->text());
}

// Clears counts, flags and input fields but leaves the traders, the game folder and the trees that
// were read. The analysis page gets it as a callback, so it must stay callable at times other than
// start-up.
void TForm1::ResetCounters()
{
    ui->Label21->setCaption(windowTitle());
    m_shared.state.AddedCount = 0;
    ui->Label29->setCaption(QString());
    ui->Edit1->setText(QString());
    m_shared.state.ActiveList = 1;
    m_shared.state.SlotEdited = false;
    ui->Label6->setCaption(QStringLiteral("0"));
    ui->Label11->setCaption(QString());
    ui->Label9->setCaption(QStringLiteral("0"));
    m_shared.state.TraderFileOpen = false;
    ui->Label14->setCaption(QStringLiteral("0"));
    ui->Label15->setCaption(QStringLiteral("0"));
    ui->Label17->setCaption(QStringLiteral("0"));
    ui->Edit5->setText(QString());
    ui->Edit6->setText(QString());
}
