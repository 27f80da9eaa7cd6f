#include "app/holdwatch.h"

#include <utility>

namespace zov {

void holdwatch::holdinput(bool hold) {
    watched_.holdinput(hold);
    if (hold) {
        ++holds_;
        return;
    }
    if (holds_ > 0 && --holds_ == 0)
        for (auto& call : std::exchange(waiting_, {}))
            whenfree(std::move(call));
}

void holdwatch::whenfree(std::function<void()> call) {
    post([this, call = std::move(call)]() mutable {
        if (holds_ > 0)
            waiting_.push_back(std::move(call));
        else
            call();
    });
}

} // namespace zov
