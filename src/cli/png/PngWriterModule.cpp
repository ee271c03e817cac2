// kvastra-cli-png.so: the shaded treemap PNG, for kvastra-cli treemap (see PngWriter.h).
#include "PngWriter.h"

#include "MpegInfo/RuntimeFolder.h"
#include "Treemap/TSizeTree.h"
#include "TreemapPaint/TreemapPicture.h"

#include <QGuiApplication>
#include <QIODevice>

#include <cstdlib>

namespace {

// The encoder's output, passed on to a stream as it comes, so that the picture's bytes are
// never held whole.
class TStreamDevice : public QIODevice {
public:
    explicit TStreamDevice(std::ostream& out)
        : FOut(out)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        FOut.write(data, length);
        return FOut ? length : -1;
    }

private:
    std::ostream& FOut;
};

QCoreApplication* CreateApplication(int& argc, char** argv)
{
    // The picture is painted in memory and needs no display: the offscreen platform, whatever
    // QT_QPA_PLATFORM says (xcb or wayland abort the program where no display is reached).
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ProvideRuntimeFolder(); // so that Qt does not fall back to one with a warning
    return new QGuiApplication(argc, argv);
}

bool WritePng(TSizeTree&& tree, int width, int height, std::ostream& out)
{
    TStreamDevice device(out);
    return PaintTreemap(std::move(tree), QSize(width, height)).save(&device, "PNG") || !out;
}

const TPngWriter Writer{CreateApplication, WritePng};

} // namespace

extern "C" Q_DECL_EXPORT const TPngWriter* KvastraPngWriter()
{
    return &Writer;
}
