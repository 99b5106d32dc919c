/*
 * Checks how a skin record stores its text, calls its static hooks and repaints its owner.
 * SetText() passes the new text through the installed hook and stores what the hook returns;
 * without a hook the text is stored unchanged. The construct and destruct hooks receive the record
 * itself.
 */
#include "skin/sProperty_UI.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Hooks are process-wide: every test restores them.
struct HookGuard {
    // As a destructor this also runs when an ASSERT leaves the test early.
    ~HookGuard()
    {
        sProperty_UI::SetHook_SetText(nullptr);
        sProperty_UI::SetHook_Destruct(nullptr);
        sProperty_UI::SetHook_Construct(nullptr);
    }
};

// The hook signature has no room for user data, so the calls are logged in a global that the test
// clears first.
std::vector<QString> g_seen;

// Logs the old text beside the new one: "ONE|three" shows that the hook runs before m_strText is
// replaced.
QString Upper(sProperty_UI* ui, QString text)
{
    g_seen.push_back(ui->m_strText + "|" + text);
    return text.toUpper();
}
QString Bracket(sProperty_UI*, QString text) { return "[" + text + "]"; }

class CountingWidget : public QWidget {
public:
    int paints = 0;
protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

TEST(sProperty_UI, SetTextWithoutHookKeepsText)
{
    sProperty_UI ui(nullptr);
    ui.SetText(QString::fromUtf8("当前版本"));
    EXPECT_EQ(ui.m_strText, QString::fromUtf8("当前版本"));
    ui.SetText(QString());
    EXPECT_TRUE(ui.m_strText.isEmpty());
    EXPECT_EQ(ui.GetPropClass(), "sProperty_UI");
}

TEST(sProperty_UI, SetTextHookIsProcessWideAndReplaceable)
{
    HookGuard guard;
    g_seen.clear();
    sProperty_UI a(nullptr), b(nullptr);
    sProperty_UI::SetHook_SetText(Upper);
    a.SetText("one");
    b.SetText("two");
    a.SetText("three");
    EXPECT_EQ(a.m_strText, "THREE");
    EXPECT_EQ(b.m_strText, "TWO");
    EXPECT_EQ(g_seen, (std::vector<QString>{"|one", "|two", "ONE|three"}));

    sProperty_UI::SetHook_SetText(Bracket);
    a.SetText("x");
    // "[x]" and not "[X]": the new hook replaces Upper instead of being chained to it.
    EXPECT_EQ(a.m_strText, "[x]");
    sProperty_UI::SetHook_SetText(nullptr);
    a.SetText("x");
    EXPECT_EQ(a.m_strText, "x");
}

TEST(sProperty_UI, HooksSeeWholeRecordAtConstructionAndDestruction)
{
    HookGuard guard;
    // Static, so the lambdas can reach it without a capture.
    static std::vector<std::pair<sProperty_UI*, QString>> events;
    events.clear();
    sProperty_UI::SetHook_Construct([](sProperty_UI* ui) { events.push_back({ui, "new"}); });
    sProperty_UI::SetHook_Destruct([](sProperty_UI* ui) { events.push_back({ui, ui->m_strText}); });
    sProperty_UI* ui = new sProperty_UI(nullptr);
    ui->SetText("alive");
    delete ui;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(ui, QString("new")));
    // The text can still be read in the destruct hook, so it runs before the members are gone.
    EXPECT_EQ(events[1], std::make_pair(ui, QString("alive")));
}

TEST(sProperty_UI, SetTextRepaintsOwner)
{
    CountingWidget w;
    w.resize(20, 20);
    w.show();
    // Lets the first paints pass, so that only those caused by SetText() count.
    QCoreApplication::processEvents();
    const int before = w.paints;
    sProperty_UI ui(&w);
    ui.SetText("paint me");
    QCoreApplication::processEvents();
    EXPECT_GT(w.paints, before);
}
