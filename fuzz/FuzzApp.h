// The Qt application object of a fuzz run: made once when the process has
// none (the test programs bring their own).
#pragma once

#include <QCoreApplication>

inline QCoreApplication* MakeFuzzApplication()
{
    if (QCoreApplication::instance())
        return nullptr;
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    return new QCoreApplication(argc, argv);
}
