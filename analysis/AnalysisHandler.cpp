// The analysis button: include walk and item catalogue.
#include "TForm1.h"
#include "ui_TForm1.h"

void TForm1::BitBtn1Click()
{
}

void TForm1::WaitSeconds(quint16)
{
}
