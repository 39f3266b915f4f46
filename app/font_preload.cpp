// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/font_preload.h"

#if defined(TARVODEX_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace tarvodex::app {

std::thread PreloadFontConfiguration() {
#if defined(TARVODEX_HAVE_FONTCONFIG)
    // FcInit loads the configuration once, thread-safely; the toolkit then finds it loaded.
    return std::thread([] { FcInit(); });
#else
    return {};
#endif
}

} // namespace tarvodex::app
