// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace zelk {

// The thread starts with the object and runs only FcInit; the destructor joins it, since
// destroying a joinable std::thread terminates the program.
FontWarmUp::FontWarmUp() : thread_([] { FcInit(); }) {}

FontWarmUp::~FontWarmUp() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace zelk
