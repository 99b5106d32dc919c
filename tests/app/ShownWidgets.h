#pragma once

// What the user sees and touches: widgets found only while shown, scrolled
// into view with the wheel, clicked in their middle.

#include <QApplication>
#include <QString>
#include <QWidget>
#include <vector>

namespace ShownWidgets {

// Runs the posted work until nothing more comes of it.
void Settle();

template <class T>
std::vector<T*> VisibleAll(const QString& name = QString())
{
    std::vector<T*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (T* w : top->findChildren<T*>(name))
            if (w->isVisible())
                out.push_back(w);
    return out;
}

// The first shown widget of that name (a window itself too); null when none.
template <class T>
T* Visible(const QString& name = QString())
{
    const std::vector<T*> all = VisibleAll<T>(name);
    if (!all.empty())
        return all.front();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<T*>(top))
            if (w->isVisible() && (name.isEmpty() || w->objectName() == name))
                return w;
    return nullptr;
}

// Shown whole inside every parent; the boxes around it turn their wheel
// until it is. False when it cannot be brought into view.
bool Scroll(QWidget* w);

// The first widget of that name, scrolled into view as the user would;
// null when none shows.
template <class T>
T* Reveal(const QString& name)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (T* w : top->findChildren<T*>(name))
                if (Scroll(w))
                    return w;
    return nullptr;
}

// A left click in the middle of a shown widget; the key and dial editors'
// panels have slid open after it. Fails the test for a missing or hidden
// widget.
void Click(QWidget* w);

} // namespace ShownWidgets
