#pragma once
// Helpers for window tests that only a real X display can show (the title a window
// manager shows, real window activation). Under Qt's offscreen platform they skip.
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

// Test failures print texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Skips the test unless it runs on an X server through Qt's xcb platform.
#define KVASTRA_NEEDS_X11()                                                                                            \
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))                                                      \
    GTEST_SKIP() << "needs a real X display (QT_QPA_PLATFORM=xcb); this run is on the "                                \
                 << QGuiApplication::platformName().toStdString() << " platform"

// The title that the window manager shows for `window`: its _NET_WM_NAME as the X server
// holds it, read back with xprop. Empty text when it cannot be read.
inline QString WindowManagerTitle(const QWidget* window)
{
    QGuiApplication::sync();
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(env);
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(10000))
        return {};
    // _NET_WM_NAME(UTF8_STRING) = "Starta här"
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype open = out.indexOf(QLatin1Char('"'));
    if (open < 0 || !out.endsWith(QLatin1Char('"')))
        return {};
    return out.mid(open + 1, out.size() - open - 2);
}
