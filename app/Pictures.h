#pragma once

#include <QPixmap>

// The window's decorative pictures, drawn by the program itself.
namespace Pictures {

// A round yellow-and-black radiation emblem, `size` pixels square.
QPixmap emblem(int size);
// A small dusk landscape with a chimney, for the about page.
QPixmap banner(int width, int height);

} // namespace Pictures
