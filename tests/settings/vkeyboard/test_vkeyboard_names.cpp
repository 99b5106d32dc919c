/*
 * Checks how keyboards get their names and identities. A default name is the layout's type name,
 * with a number added when it is taken in the same list; the display name prefers a custom name
 * over the type name. Keyboards created through the ZVKeyboardMng store are then followed through
 * lookup, index, id listing and removal, per device. The last test ties the number of keys to the
 * layout.
 */
#include "settings/vkeyboard/ZVKeyboardMng.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Most expectations are built from this call, so they follow a change of the wording; the literal
// texts are pinned in TypeNamesAndDisplayNames.
QString Base(int layout)
{
    return ZVKeyboardMng::GetVKeyBoardTypeName(layout);
}

struct Named {
    const char* note;
    std::vector<QString> taken; // names already in the list
    QString expected;
};

// The bare type name is tried first, then the lowest free number from 1 on. With the bare name and
// 2 taken the result is 1, and with all fifty taken it is 49 again, a duplicate.
TEST(VKeyboardNames, NextFreeDefaultName)
{
    const QString rect = Base(ZVKeyboard::Layout_Rect);
    std::vector<QString> all50;
    // Fifty names: the bare one for 0, then the numbers 1 to 49.
    for (int n = 0; n < 50; ++n)
        all50.push_back(n ? rect + QString::number(n) : rect);
    const std::vector<Named> cases = {
        { "empty list", {}, rect },
        { "base and 1 taken", { rect, rect + "1" }, rect + "2" },
        { "gap is filled", { rect, rect + "2" }, rect + "1" },
        { "a blank is no separator", { rect, rect + " 1" }, rect + "1" },
        { "another layout's names do not count", { Base(ZVKeyboard::Layout_Ring) }, rect },
        { "all fifty taken: the last", all50, rect + "49" },
    };
    for (const Named& c : cases) {
        ZVKList list;
        for (const QString& name : c.taken) {
            // The taken names sit on ring keyboards while a rectangle name is asked for, so the
            // text of a name decides whether it is taken, not its keyboard's layout.
            ZVKeyboard* kb = new ZVKeyboard(ZVKeyboard::Layout_Ring);
            kb->CustomName = name;
            list.Append(kb);
        }
        EXPECT_EQ(list.CreateVKeyboardName(ZVKeyboard::Layout_Rect), c.expected) << c.note;
    }
}

TEST(VKeyboardNames, TypeNamesAndDisplayNames)
{
    EXPECT_EQ(Base(0), QStringLiteral("径向键盘"));
    EXPECT_EQ(Base(1), QStringLiteral("矩形键盘"));
    EXPECT_EQ(Base(2), QStringLiteral("纵向列表"));
    EXPECT_EQ(Base(3), QStringLiteral("横向列表"));
    EXPECT_EQ(Base(4), QStringLiteral("错误的键盘类型"));
    EXPECT_EQ(Base(-1), QStringLiteral("错误的键盘类型"));

    // With no custom name set, the flag decides between the type name and an empty text. A null
    // keyboard gives an empty text even with the flag set.
    ZVKeyboard kb(ZVKeyboard::Layout_HList);
    EXPECT_EQ(ZVKeyboardMng::GetVKeyBoardName(nullptr, true), QString());
    EXPECT_EQ(ZVKeyboardMng::GetVKeyBoardName(&kb, false), QString());
    EXPECT_EQ(ZVKeyboardMng::GetVKeyBoardName(&kb, true), Base(3));
    kb.CustomName = QStringLiteral("Mine");
    EXPECT_EQ(ZVKeyboardMng::GetVKeyBoardName(&kb, true), QStringLiteral("Mine"));
}

TEST(VKeyboardNames, CreatedKeyboardsGetAGuidAndANameInTheirDevicesList)
{
    const QString devA = QStringLiteral("NAMES_A"), devB = QStringLiteral("NAMES_B");
    const QString first = ZVKeyboardMng::CreateVKeyboard(devA, ZVKeyboard::Layout_VList);
    const QString second = ZVKeyboardMng::CreateVKeyboard(devA, ZVKeyboard::Layout_VList);
    const QString other = ZVKeyboardMng::CreateVKeyboard(devB, ZVKeyboard::Layout_VList);

    // Braces and lower-case hex digits are part of the id, and RemoveVKeyboard below does not
    // accept the upper-case spelling.
    const QRegularExpression form(QStringLiteral(
        "^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    for (const QString& guid : { first, second, other })
        EXPECT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
    EXPECT_NE(first, second);

    ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(devA, second);
    ASSERT_TRUE(kb);
    // The first keyboard holds the bare name, so the second gets 1. The one on the other device
    // gets the bare name again, since names are counted per device.
    EXPECT_EQ(kb->CustomName, Base(2) + "1");
    EXPECT_EQ(kb->GetKeyCount(), 10);
    EXPECT_EQ(kb->Size, 0);
    EXPECT_EQ(kb->Transparency, 0);
    EXPECT_EQ(ZVKeyboardMng::FindVKeyboard(devB, other)->CustomName, Base(2));
    EXPECT_EQ(ZVKeyboardMng::GetIndex(devA, kb), 1);
    // A keyboard is looked for only in the list of the device given; elsewhere its index is -1.
    EXPECT_EQ(ZVKeyboardMng::GetIndex(devB, kb), -1);
    // The management tab's name for a cleared keyboard: the next free one.
    EXPECT_EQ(ZVKeyboardMng::CreateVKeyBoardName(devA, kb), Base(2) + "2");

    // The entry put in beforehand shows that the ids are appended in creation order and the vector
    // is not cleared.
    std::vector<QString> ids{ QStringLiteral("kept") };
    ZVKeyboardMng::GetVKeyboardIDList(devA, ids);
    EXPECT_EQ(ids, (std::vector<QString>{ QStringLiteral("kept"), first, second }));

    EXPECT_FALSE(ZVKeyboardMng::RemoveVKeyboard(devA, second.toUpper()));
    EXPECT_TRUE(ZVKeyboardMng::RemoveVKeyboard(devA, first));
    EXPECT_FALSE(ZVKeyboardMng::RemoveVKeyboard(devA, first));
    // Removing the first keyboard moves the second from index 1 to 0, and the pointer taken before
    // the removal still names it.
    EXPECT_EQ(ZVKeyboardMng::FindVKeyboardByIndex(devA, 0), kb);
    ZVKeyboardMng::Release();
}

TEST(VKeyboardNames, KeyCountsByLayout)
{
    const std::pair<int, int> counts[] = { { 0, 4 }, { 1, 24 }, { 2, 10 }, { 3, 8 }, { 4, 0 }, { -1, 0 } };
    for (const auto& c : counts) {
        ZVKeyboard kb(c.first);
        EXPECT_EQ(kb.GetKeyCount(), c.second) << c.first;
        // Keys of a non-rectangle layout start without function.
        sUIShortkeyInfo key;
        // Rectangle keyboards are left out because they start with default keys. For layouts 4 and
        // -1 there is no key 0, so GetKeyCfg returns false and the check is skipped.
        if (c.first != ZVKeyboard::Layout_Rect && kb.GetKeyCfg(0, key)) {
            EXPECT_EQ(key.EKFunc, 0u) << c.first;
        }
        // A keyboard without keys is written without "Keys".
        EXPECT_EQ(kb.ToJson().isMember("Keys"), c.second > 0) << c.first;
    }
}

} // namespace
