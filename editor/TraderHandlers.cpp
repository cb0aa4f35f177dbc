// The trader editor's handlers.
#include "TForm1.h"
#include "ui_TForm1.h"

void TForm1::ComboBoxEx1Click() {}
void TForm1::ComboBoxEx2Click() {}
void TForm1::CheckLBoxClick1() {}
void TForm1::CheckLBoxClick2() {}
void TForm1::ClickCheck1() {}
void TForm1::ClickCheck2() {}
void TForm1::BitBtn4Click() {}
void TForm1::BitBtn5Click() {}
void TForm1::OnChanging(bool &) {}
void TForm1::Edit7OnKeyPress(QChar &) {}
void TForm1::SlotChange() {}
void TForm1::CheckBox1Click() {}
void TForm1::BitBtn9Click() {}
