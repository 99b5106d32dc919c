// The key view and the touch toast hide by intervals: the wall clock set back
// or forward changes nothing, and a monotonic clock moved back (a held one)
// keeps them shown for one more interval at most.
#include "tests/pages/keys/KeyWindowFixture.h"
#include "tests/support/ClockMoves.h"

#include "pages/device/ZShowTouchStatusDlg.h"
#include "pages/keys/ZKeyViewWnd.h"

#include <QGuiApplication>
#include <QScreen>
#include <functional>

using TestHelper::kClockMoves;

namespace {

class Intervals : public KeyWindowFixture {
protected:
    void SetUp() override
    {
        KeyWindowFixture::SetUp();
        ZPlatClock::SetFixed(1000000);
        Plug({{"dev-1", kTablet}});
    }
    void TearDown() override
    {
        delete ZKeyViewWnd::GetInstance();
        ZShowTouchStatusDlg::GetInstance(nullptr)->hide();
        ZPlatClock::UseRealTime();
        KeyWindowFixture::TearDown();
    }
    // Ticks `tick` every 10 ms of the held clocks until `shown` says no; the
    // milliseconds that took, or -1 when it still showed after `limitMs`.
    static qint64 ShownFor(const std::function<void()>& tick, const std::function<bool()>& shown, qint64 limitMs)
    {
        for (qint64 ms = 10; ms <= limitMs; ms += 10) {
            ZPlatClock::Advance(10);
            tick();
            if (!shown())
                return ms;
        }
        return -1;
    }
};

} // namespace

TEST_F(Intervals, KeyViewAndTouchToastDoNotFeelTheClockMoved)
{
    const int bottom = QGuiApplication::primaryScreen()->geometry().bottom();
    for (const auto& move : kClockMoves) {
        SCOPED_TRACE(move.what);
        const bool wallOnly = move.monotonicMs == 0;

        ZKeyViewWnd* view = ZKeyViewWnd::GetInstance();
        view->ShowKeyView("dev-1", "/Applications/Paint.app", 0);
        ASSERT_TRUE(view->isVisible());
        TestHelper::MoveClocks(move);
        const qint64 viewShown = ShownFor([&] { Expire(view->HideTimer()); }, [&] { return view->isVisible(); },
                                          10 * ZKeyViewWnd::kHideMs);
        if (wallOnly) {
            EXPECT_EQ(viewShown, ZKeyViewWnd::kHideMs);
        } else {
            EXPECT_GT(viewShown, 0);
            EXPECT_LE(viewShown, 2 * ZKeyViewWnd::kHideMs);
        }

        ZShowTouchStatusDlg* toast = ZShowTouchStatusDlg::GetInstance(nullptr);
        toast->ShowModal(nullptr, true);
        toast->Timer().stop();   // ticked by hand
        TestHelper::MoveClocks(move);
        int highest = bottom;
        const qint64 toastShown = ShownFor(
            [&] {
                toast->OnTimeOut_Updata();
                highest = std::min(highest, toast->y());
            },
            [&] { return toast->isVisible(); }, 10 * (ZShowTouchStatusDlg::kRiseMs + ZShowTouchStatusDlg::kHoldMs));
        EXPECT_EQ(highest, bottom - ZShowTouchStatusDlg::kRisePx) << "risen into view";
        if (wallOnly) {
            EXPECT_EQ(toastShown, ZShowTouchStatusDlg::kRiseMs + ZShowTouchStatusDlg::kHoldMs);
        } else {
            EXPECT_GT(toastShown, 0);
            EXPECT_LE(toastShown, 2 * (ZShowTouchStatusDlg::kRiseMs + ZShowTouchStatusDlg::kHoldMs));
        }
    }
}
