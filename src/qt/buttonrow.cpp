#include "qt/buttonrow.h"

namespace zov {

QHBoxLayout* buttonrow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace zov
