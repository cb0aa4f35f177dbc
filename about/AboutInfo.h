#pragma once

#include <QString>
#include <QtGlobal>

// The program's contact settings, shown on the about page.
namespace Kvelar::About {

// The credit line of the contact label.
inline const QString CreditLine = QStringLiteral("© 2026 Kvelar");
// Where the contact label's mail goes; a placeholder until a real one exists.
inline const QString ContactAddress = QStringLiteral("kvelar@example.org");

// The systems this build runs on, as the about page names them.
#ifdef Q_OS_WIN
inline const QString SupportedSystems = QStringLiteral("Windows");
#else
inline const QString SupportedSystems = QStringLiteral("Linux");
#endif

} // namespace Kvelar::About
