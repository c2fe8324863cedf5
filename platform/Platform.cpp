#include "platform/Platform.h"

namespace varnel {

Platform& ThisThreadPlatform() {
    thread_local Platform platform{std::make_shared<StderrSink>(), {}, nullptr};
    return platform;
}

}  // namespace varnel
