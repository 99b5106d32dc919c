#include "tests/app/ShownWidgets.h"

#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "settings/store/StoreSaver.h"
#include "skin/ZBoxUI.h"
#include "skin/ZListUI.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace ShownWidgets {

void Settle()
{
    for (int i = 0; i < 20; ++i) {
        // The saves asked for landed, and what follows them is posted.
        StoreSaver::WaitIdle(TestHelper::kWaitMs);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

bool Scroll(QWidget* w)
{
    if (!w->window()->isVisible())
        return false;
    // Shown whole: inside each of its parents (boxes park what is out of
    // their view far outside).
    auto inView = [w] {
        if (!w->isVisible())
            return false;
        QRect own(QPoint(), w->size());
        for (const QWidget* c = w; c->parentWidget() && !c->isWindow(); c = c->parentWidget()) {
            own.translate(c->pos());
            if (!c->parentWidget()->rect().contains(own))
                return false;
        }
        return true;
    };
    // Each scrolling box around it turns its wheel down, then up, until the
    // widget shows or the box stops moving.
    for (QWidget* box = w->parentWidget(); box && !inView(); box = box->parentWidget()) {
        auto* boxUI = qobject_cast<ZBoxUI*>(box);
        auto* list = qobject_cast<ZListUI*>(box);
        if (!(boxUI && boxUI->GetScrollBar()) && !list)
            continue;
        auto position = [&] { return boxUI ? boxUI->VScrollPos() : w->mapTo(box, QPoint()).y(); };
        for (int delta : {-120, 120}) {
            for (int step = 0; step < 100 && !inView(); ++step) {
                const int before = position();
                const QPoint at = box->rect().center();
                QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(box, &wheel);
                Settle();
                if (position() == before)
                    break;
            }
        }
    }
    Settle();
    return inView();
}

void Click(QWidget* w)
{
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    Settle();
    // The key and dial editors take no click while a panel slides open.
    const auto sliding = [] {
        for (const auto* e : VisibleAll<ZKeySettingPage>())
            if (e->IsAnimating())
                return true;
        for (const auto* e : VisibleAll<ZDialSettingPage>())
            if (e->IsAnimating())
                return true;
        return false;
    };
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !sliding(); }));
}

} // namespace ShownWidgets
