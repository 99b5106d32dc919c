// The dial editor's function-group list on its own: loading a record picks
// nothing, the user's pick reports the group's number.
#include "pages/keys/ZDialGroupChoice.h"

#include "settings/records/sUIMKeyInfo.h"
#include "skin/ZButton.h"
#include "skin/ZListUI.h"
#include "tests/app/PageFixture.h"

#include <memory>

namespace {

// Makes groups numbered from 0 to groups - 1. The current index is not checked against them, so a
// record can point at a group it does not hold.
sUIMKeyInfo Dial(int groups, int current)
{
    sUIMKeyInfo info;
    info.CurGroupIndex = current;
    for (int i = 0; i < groups; ++i)
        info.mapMuxFunc[sUIMKeyInfo::FuncGroupName(i)] = sMuxFunc_Pellan();
    return info;
}

class DialGroupChoice : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        m_popup = std::make_unique<QWidget>();
        m_popup->resize(370, 578);
        m_choice = std::make_unique<ZDialGroupChoice>(m_popup.get());
        m_combo = m_choice->Build(sUIMKeyInfo());
        m_combo->setParent(m_popup.get());
        // The connection has no context object and captures the fixture, so it lasts until
        // m_choice, its sender, is destroyed in TearDown.
        QObject::connect(m_choice.get(), &ZDialGroupChoice::Picked, [this](int i) { m_picked.push_back(i); });
    }

    void TearDown() override
    {
        // The choice goes first, while the popup it was built with and the combo, by then a child
        // of that popup, still exist. Resetting m_popup then deletes the combo.
        m_choice.reset();
        m_popup.reset();
        PageFixture::TearDown();
    }

    std::unique_ptr<QWidget> m_popup;
    std::unique_ptr<ZDialGroupChoice> m_choice;
    ZCombUI* m_combo = nullptr;
    std::vector<int> m_picked;
};

TEST_F(DialGroupChoice, LoadingPicksNothingTheUsersPickIsReported)
{
    struct Case {
        int groups, current;
        int selected;   // the item selected after loading, -1 none
        bool enabled;
    };
    // One group leaves nothing to choose, so the combo is disabled. In the last case the current
    // index 3 has no item among two, and the first item is selected instead.
    const Case cases[] = {{0, 0, -1, false}, {1, 0, 0, false}, {3, 1, 1, true}, {5, 4, 4, true}, {2, 3, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.groups) + " groups, current " + std::to_string(c.current));
        m_picked.clear();
        const sUIMKeyInfo info = Dial(c.groups, c.current);
        // The same combo is loaded again for each case, so the count below also shows that old
        // items are gone: two remain after the case with five.
        m_choice->InitComb_Group(info);
        m_choice->UpdateCombImg_Group(info);
        EXPECT_TRUE(m_picked.empty());
        EXPECT_EQ(m_combo->GetList().GetItemCount(), c.groups);
        EXPECT_EQ(m_combo->isEnabled(), c.enabled);
        for (int i = 0; i < c.groups; ++i) {
            auto* item = qobject_cast<ZOptionUI*>(m_combo->GetItemAt(i));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->m_strText, QStringLiteral("功能") + QString::number(i + 1));
            EXPECT_EQ(item->IsSelected(), i == c.selected) << i;
        }
        // The user's pick of another group tells its number.
        if (c.groups > 1) {
            // The next item, wrapping at the end, always differs from the selected one: with item
            // 4 of 5 selected it is (4 + 1) % 5 = 0.
            const int other = (c.selected + 1) % c.groups;
            m_combo->SelectItem(other, true);
            EXPECT_EQ(m_picked, std::vector<int>({other}));
        }
    }
}

} // namespace
