// The main() of the live-view benchmarks: the world's X server starts
// before the application object, which draws on it, and the rest of the
// world after it; one that cannot start ends the run with its reason.
#pragma once

#include <IClientUiElement.h>

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

// As Xlib declares it, so that Qt's headers may follow (Xlib defines
// macros they use as names).
extern "C" int XInitThreads(void);

// Notify (may be null) takes the client's notifications while the
// benchmarks run. Prepare (may be empty) runs between the application
// object and the world's start; false with the reason ends the run.
using NotifyCallback = int (*)(const YQ::_NOTIFY_PARAM*, void*);

template <typename World>
int runOnDisplay(int argc, char** argv, World& world, const char* name, NotifyCallback notify,
                 const std::function<bool(std::string*)>& prepare, const std::function<void()>& registerBenchmarks)
{
    signal(SIGPIPE, SIG_IGN);
    XInitThreads();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::string error;
    if (!world.startDisplay(&error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    if ((prepare && !prepare(&error)) || !world.start(&error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        world.stop();
        return 1;
    }
    if (notify != nullptr)
        IClientUiElement::setNotifyCallBack(notify, nullptr);
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (notify != nullptr)
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
    world.stop();
    return 0;
}
