// The about page's mail link.
#include "about/AboutInfo.h"
#include "core/Platform.h"
#include "app/AboutPage.h"
#include "ui_TForm1.h"

#include <QUrl>

using namespace Kvelar;

AboutPage::AboutPage(Ui::TForm1 *controls, Platform &platform, WindowShared &shared, Guard guard)
    : Page(controls, platform, shared, std::move(guard))
{
    bind(ui->Label24, &TLabel::clicked, &AboutPage::SendEMail);
}

void AboutPage::SendEMail()
{
    const QString subject = ui->Label21->text();
    const QString address = ui->Label24->toolTip();
    // Qt encodes what a URL must encode (the caption's blanks).
    m_platform.openUrl(QUrl(QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + subject
                            + QStringLiteral("&body=")));
}
