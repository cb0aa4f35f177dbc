// The about page's mail link.
#include "TForm1.h"
#include "ui_TForm1.h"

void TForm1::SendEMail() {}
