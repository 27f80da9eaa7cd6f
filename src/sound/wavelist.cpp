/*
 * Sets the shared wave list and its failure reason together; a non-null list clears the reason.
 */
#include "sound/wavelist.h"

#include <utility>

namespace zov {

wavelist* mainwavelist = nullptr;
std::string whynomainwavelist;

void setmainwavelist(wavelist* list, std::string whynone) {
    mainwavelist = list;
    whynomainwavelist = list ? std::string() : std::move(whynone);
}

} // namespace zov
