#include "sound/wavelist.h"

namespace zov {

wavelist* mainwavelist = nullptr;

void setmainwavelist(wavelist* list) {
    mainwavelist = list;
}

} // namespace zov
