#include "speech/echotable.h"

namespace zov {

std::array<echokeytype, 256> echotable;

} // namespace zov
