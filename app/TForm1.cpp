#include "app/TForm1.h"

#include "about/AboutInfo.h"
#include "core/Editions.h"
#include "core/FixedTexts.h"
#include "app/Pictures.h"
#include "core/Platform.h"
#include "ui_TForm1.h"

#include <QEvent>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QTreeWidget>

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
    font.setPixelSize(11);
    setFont(font);
    ui->setupUi(this);
    setObjectName(QStringLiteral("Form1"));
    // Designer names must be C++ identifiers; the page keeps its real name.
    ui->SettingsSheet->setObjectName(QStringLiteral("Настройка"));
    setFixedSize(670, 537);
    move(309, 186);

    ui->UpDown1->setAssociate(ui->Edit3);
    ui->UpDown2->setAssociate(ui->Edit4);
    ui->Label29->setStyleSheet(QStringLiteral("color: red"));
    for (QListWidget *list : {static_cast<QListWidget *>(ui->ListBox1), static_cast<QListWidget *>(ui->ListBox2),
                              static_cast<QListWidget *>(ui->ListBox3), static_cast<QListWidget *>(ui->CheckListBox1),
                              static_cast<QListWidget *>(ui->CheckListBox2)}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
    }
    // The counts of «Инфо» grow with the tree: the words after them move
    // aside rather than be overlapped, never left of where they stand.
    ui->Label2->installEventFilter(this);
    ui->Label3->installEventFilter(this);
    decorate();
    buildCheckPage();
    bindEvents();
    Create();
}

TForm1::~TForm1()
{
    // A check still reading the tree ends before the window goes.
    if (m_checkThread) {
        m_checkThread->wait();
        delete m_checkThread;
    }
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == ui->Label2 || watched == ui->Label3)) {
        const auto follow = [](QWidget *leader, QWidget *follower, int home) {
            follower->move(qMax(home, leader->geometry().right() + 5), follower->y());
        };
        follow(ui->Label2, ui->Label3, 126);
        follow(ui->Label3, ui->Label4, 218);
    }
    return QWidget::eventFilter(watched, event);
}

template<typename Handler>
void TForm1::guarded(Handler &&handler)
{
    try {
        handler();
    } catch (const EIniFileException &e) {
        m_platform.showError(e.message());
    } catch (const std::exception &e) {
        m_platform.showError(QString::fromStdString(e.what()));
    }
}

void TForm1::bindEvents()
{
    const auto bind = [this](auto *sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    bind(ui->BitBtn1, &QPushButton::clicked, &TForm1::BitBtn1Click);
    bind(ui->ComboBoxEx1, &TComboBoxEx::clicked, &TForm1::ComboBoxEx1Click);
    bind(ui->ComboBoxEx2, &TComboBoxEx::clicked, &TForm1::ComboBoxEx2Click);
    bind(ui->CheckListBox1, &TListBox::clicked, &TForm1::CheckLBoxClick1);
    bind(ui->CheckListBox2, &TListBox::clicked, &TForm1::CheckLBoxClick2);
    bind(ui->CheckListBox1, &TCheckListBox::clickCheck, &TForm1::ClickCheck2);
    bind(ui->CheckListBox2, &TCheckListBox::clickCheck, &TForm1::ClickCheck1);
    bind(ui->BitBtn4, &QPushButton::clicked, &TForm1::BitBtn4Click);
    bind(ui->BitBtn5, &QPushButton::clicked, &TForm1::BitBtn5Click);
    for (TUpDown *upDown : {ui->UpDown1, ui->UpDown2}) {
        connect(upDown, &TUpDown::changing, this,
                [this](bool &allow) { guarded([&] { OnChanging(allow); }); });
    }
    connect(ui->Edit7, &TEdit::keyPressed, this, [this](QChar &key) { guarded([&] { Edit7OnKeyPress(key); }); });
    // Only the user's own edits mark the slot: showing an item does not.
    bind(ui->Edit8, &QLineEdit::textEdited, &TForm1::SlotChange);
    bind(ui->CheckBox1, &TCheckBox::entered, &TForm1::CheckBox1Click);
    bind(ui->CheckBox1, &QCheckBox::toggled, &TForm1::QuestChange);
    bind(ui->BitBtn9, &QPushButton::clicked, &TForm1::BitBtn9Click);
    bind(ui->BitBtn8, &QPushButton::clicked, &TForm1::BitBtn8Click);
    bind(ui->Edit5, &QLineEdit::textChanged, &TForm1::OnChange1);
    bind(ui->Edit6, &QLineEdit::textChanged, &TForm1::OnChange2);
    bind(ui->ListBox3, &TListBox::clicked, &TForm1::ListBox3Click);
    bind(ui->BitBtn2, &QPushButton::clicked, &TForm1::BitBtn2Click);
    bind(ui->BitBtn3, &QPushButton::clicked, &TForm1::BitBtn3Click);
    bind(ui->BitBtn7, &QPushButton::clicked, &TForm1::BitBtn7Click);
    bind(ui->BitBtn6, &QPushButton::clicked, &TForm1::BitBtn6Click);
    bind(ui->RadioGroup1, &TRadioGroup::clicked, &TForm1::RadioGroupClick);
    bind(ui->Label24, &TLabel::clicked, &TForm1::SendEMail);
    bind(m_checkButton, &QPushButton::clicked, &TForm1::CheckButtonClick);
    bind(m_checkList, &QTreeWidget::itemDoubleClicked, &TForm1::CheckListDoubleClick);
    bind(m_checkCopy, &QShortcut::activated, &TForm1::CopyFindings);
    bind(ui->Edit7, &QLineEdit::textEdited, &TForm1::PriceChange);
    bind(ui->Edit3, &QLineEdit::textEdited, &TForm1::CountChange);
    m_undoKey = new QShortcut(QKeySequence::Undo, ui->TabSheet2, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    bind(m_undoKey, &QShortcut::activated, &TForm1::UndoClick);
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
    ui->RadioGroup1->setItemIndex(0); // fires RadioGroupClick: loads SoC
    QStringList titles;
    for (const Edition &edition : editions())
        titles.append(edition.title);
    ui->RadioGroup1->setItems(titles);
    ui->BitBtn9->setText(ui->BitBtn6->text());
    ui->BitBtn4->setText(ui->BitBtn2->text());
    ui->BitBtn5->setText(ui->BitBtn3->text());
}

void TForm1::clearTraderChoice()
{
    ui->ComboBoxEx1->clearText();
    ui->ComboBoxEx2->clearAll();
    ui->CheckListBox2->clearEntries();
}

void TForm1::clearAnalysisAndEditor()
{
    ui->Label29->setCaption(QString());
    ui->StatusBar1->setSimpleText(QString());
    for (TLabel *label : {ui->Label2, ui->Label6, ui->Label9, ui->Label14, ui->Label15})
        label->setCaption(QStringLiteral("0"));
    ui->ComboBoxEx1->clearAll();
    ui->ComboBoxEx2->clearAll();
    ui->CheckListBox1->clearEntries();
    ui->CheckListBox2->clearEntries();
    ui->ListBox1->clear();
    ui->ListBox2->clear();
    m_treeRoot.clear();
    m_trees.clear();
    m_tradeTrees.clear();
    m_offers.clear();
    // The check-mark counters follow the emptied lists.
    m_state.CheckedCatalogueCount = 0;
    m_state.CheckedSaleCount = 0;
}

void TForm1::ResetCounters()
{
    ui->Label21->setCaption(windowTitle());
    m_state.AddedCount = 0;
    ui->Label29->setCaption(QString());
    ui->Edit1->setText(QString());
    m_state.ActiveList = 1;
    m_state.SlotEdited = false;
    ui->Label6->setCaption(QStringLiteral("0"));
    ui->Label11->setCaption(QString());
    ui->Label9->setCaption(QStringLiteral("0"));
    m_state.TraderFileOpen = false;
    ui->Label14->setCaption(QStringLiteral("0"));
    ui->Label15->setCaption(QStringLiteral("0"));
    ui->Label17->setCaption(QStringLiteral("0"));
    ui->Edit5->setText(QString());
    ui->Edit6->setText(QString());
}
