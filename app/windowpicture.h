#pragma once
// velquor --picture: the main window itself drawn into pictures, for
// velquor-cli render --view window. The window runs on a scratch settings file
// with the defaults of a first start, so the user's settings stay untouched.
#include "tools/cli_render.h"

#include <memory>

// The window made, sized and shown for the run; null, after saying why and with
// status set, when it cannot be drawn at the size asked for.
std::unique_ptr<cli::PictureDrawer> MakeWindowPictures(const cli::RenderOptions& o, int& status);
