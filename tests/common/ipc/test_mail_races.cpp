// Mailboxes used by racing processes: the guard of a box is never left taken.
#include "common/base/ZMemery.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "tests/common/ipc/IpcCleanup.h"
#include "tests/common/ipc/MailFixtures.h"
#include "tests/support/TestHelper.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Creates, posts to and reads the box in a process of its own, so that a
// wedged box fails the test instead of hanging it.
QStringList RoundTrip(const QString& box)
{
    TestHelper::Process p("mail_roundtrip", {box});
    if (!p.WaitForLine("DONE"))
        return {"no answer within 20 s"};
    p.WaitExit();
    return p.Lines();
}

} // namespace

TEST(MailRaces, ChurningOwnersAndAProberNeverWedgeTheBox)
{
    const QString box = TestHelper::UniqueName("MailChurn");
    IpcCleanup cleanup(ZLocalMail_QT::NameTransform(box));
    for (int round = 0; round < 4; ++round) {
        std::vector<std::unique_ptr<TestHelper::Process>> procs;
        procs.emplace_back(new TestHelper::Process("mail_churn", {box, "150"}));
        procs.emplace_back(new TestHelper::Process("mail_churn", {box, "150"}));
        procs.emplace_back(new TestHelper::Process("mail_probe", {box, "300"}));
        for (auto& p : procs)
            ASSERT_TRUE(p->WaitForLine("DONE")) << "round " << round << " wedged";
    }
    EXPECT_EQ(RoundTrip(box), (QStringList{"CREATE Success", "POST Success", "RECV Success", "DONE"}));
}

TEST(MailRaces, GuardOfAKilledOwnerIsFreeAgain)
{
    const QString box = TestHelper::UniqueName("MailGuard");
    IpcCleanup cleanup(ZLocalMail_QT::NameTransform(box));
    TestHelper::Process owner("mail_hold_guard", {box});
    ASSERT_TRUE(owner.WaitForLine("READY"));

    // While the guard stays taken, a sender gives up and says so.
    ZMemery mail;
    MailFixtures::Pattern(4, mail);
    EXPECT_EQ(ZLocalMail_QT::PostMail(box, 7, mail), QString::fromLatin1(MailText::Busy));

    owner.Kill();
    EXPECT_EQ(ZLocalMail_QT::PostMail(box, 7, mail), "The Mail is not exist");
    EXPECT_EQ(RoundTrip(box), (QStringList{"CREATE Success", "POST Success", "RECV Success", "DONE"}));
}
