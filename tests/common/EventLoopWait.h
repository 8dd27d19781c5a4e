#pragma once

#include <functional>

namespace kavlo::test {

// Runs the event loop for ms milliseconds.
void SpinFor(int ms);
// Runs the event loop until done() holds or ms milliseconds have passed;
// returns done().
bool SpinUntil(const std::function<bool()>& done, int ms);
// CPU time this process has used so far, in milliseconds.
double ProcessCpuMs();

} // namespace kavlo::test
