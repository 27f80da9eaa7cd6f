#pragma once
// For the start-up benchmark: with the argument --startup-time, the program prints the moment its
// window is first painted ("shown <CLOCK_MONOTONIC nanoseconds>") and ends. The benchmark compares
// that moment with the one at which it started the process.
#include <QWidget>

void reportwhenshown(QWidget& window);
