#pragma once

#include "app/Page.h"

// The page «О программе»: the mail link.
class AboutPage : public Page
{
public:
    AboutPage(Ui::TForm1 *controls, Kvelar::Platform &platform, WindowShared &shared, Guard guard);

    void SendEMail();
};
