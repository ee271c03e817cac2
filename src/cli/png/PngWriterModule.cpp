// kvastra-cli-png.so: the shaded treemap PNG, for kvastra-cli treemap (see PngWriter.h).
#include "PngWriter.h"

#include "TreemapPaint/TreemapPicture.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstdlib>

namespace {

QCoreApplication* CreateApplication(int& argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
}

bool WritePng(const TSizeTree& tree, int width, int height, std::string& png)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!PaintTreemap(tree, QSize(width, height)).save(&buffer, "PNG"))
        return false;
    png.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

const TPngWriter Writer{CreateApplication, WritePng};

} // namespace

extern "C" Q_DECL_EXPORT const TPngWriter* KvastraPngWriter()
{
    return &Writer;
}
