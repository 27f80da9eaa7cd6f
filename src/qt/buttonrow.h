#pragma once
// The row of buttons at the foot of a dialog.
#include <QHBoxLayout>
#include <QPushButton>
#include <initializer_list>

namespace zov {

// The buttons side by side at the right, in the order given (the dialog's tab order).
QHBoxLayout* buttonrow(std::initializer_list<QPushButton*> buttons);

} // namespace zov
