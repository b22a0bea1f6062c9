#pragma once
// velquor-cli render, shared with velquor --picture: the options, the run over
// the files, and writing a picture. The panes and the Smith chart are drawn here
// from a sweep document; the whole window only by the program that has it.
#include "session/displaysettings.h"
#include "tools/cli_common.h"

#include <QByteArray>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;

namespace cli {

struct RenderOptions {
    std::vector<std::string> files;   // IN and OUT, or with --to every input
    std::string toDir;
    std::string toExtension = "png";
    std::string view = "smith";
    std::optional<QSize> size;
    int colors = 1;
    bool partial = false;
    TPortPair ports;
    std::vector<std::string> references;
    TDisplaySettings display;
    bool displayChosen = false;
};

// One run's pictures: made once the application exists, then fed one file after another.
class PictureDrawer {
public:
    virtual ~PictureDrawer() = default;
    // A reference file, before any picture; false after saying why.
    virtual bool AddReference(const std::string& file) = 0;
    // The picture of one sweep into out, in the format its extension names.
    virtual bool Draw(const std::string& in, const InputSweep& sweep, const std::string& out) = 0;
};

// The window's pictures, from the program that has the window; null with
// status set (after saying why) when the window cannot be drawn as asked.
using WindowPictures = std::function<std::unique_ptr<PictureDrawer>(const RenderOptions& o, int& status)>;

// The render command after its name (argv[0]). With window, the view is the
// window unless --view says otherwise; without, --view window is drawn by the
// program velquor, found beside this one (or in the build tree's app/).
int RunRender(int argc, char** argv, const WindowPictures& window = {});

// Qt's name of the picture format an extension names ("PNG", "SVG"); null for any other.
const char* ImageFormat(std::string ext);
std::string ExtensionOf(const std::string& fileName);
// Through a temporary name, so a failed run leaves any earlier picture whole.
bool SaveImage(const QImage& image, const std::string& fileName, const char* format);
bool SaveSvg(const QByteArray& bytes, const std::string& fileName);

}   // namespace cli
