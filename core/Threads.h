#pragma once

#include <QtGlobal>

#include <functional>

namespace Kvelar {

// Runs work() on this thread and on up to three helpers (fewer on a machine
// with fewer cores) where there are at least `enough` of `count` things to
// do, else on this thread alone; work() takes its things from a counter of
// its own and returns when none is left.
void runOnHelpers(qsizetype count, qsizetype enough, const std::function<void()> &work);

} // namespace Kvelar
