// The file viewer button and the two list search boxes.
#include "TForm1.h"
#include "ui_TForm1.h"

void TForm1::BitBtn8Click() {}
void TForm1::OnChange1() {}
void TForm1::OnChange2() {}
