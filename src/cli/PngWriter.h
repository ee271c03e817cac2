#pragma once
#include <QCoreApplication>

#include <ostream>

class TSizeTree;

// The shaded PNG of kvastra-cli treemap is drawn by a module of its own, kvastra-cli-png.so,
// loaded only when a PNG is asked for: drawing text needs Qt Gui and the libraries it
// brings (fonts, shaping, image formats), which would otherwise be loaded, and held in
// memory, by every command.
struct TPngWriter {
    // The application object for the rest of the run: a GUI one, on the offscreen platform
    // unless QT_QPA_PLATFORM names another, so that no display is needed, and with the
    // runtime folder Qt would fall back to when XDG_RUNTIME_DIR is unset (RuntimeFolder.h).
    QCoreApplication* (*CreateApplication)(int& argc, char** argv);
    // The picture of `tree` as PNG, written to `out` (whose state tells of a failure to
    // write); false when it cannot be encoded. The tree is used up (PaintTreemap).
    bool (*WritePng)(TSizeTree&& tree, int width, int height, std::ostream& out);
};

// What the module exports, under this name.
#define KVASTRA_PNG_WRITER_SYMBOL "KvastraPngWriter"
extern "C" const TPngWriter* KvastraPngWriter();

// The module, loaded from beside the program (a build tree) or from the library folder it
// is installed in. Throws TCliFailure naming the module when it cannot be loaded.
const TPngWriter& LoadPngWriter();
