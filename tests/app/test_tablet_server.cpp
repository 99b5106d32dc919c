#include "tests/app/AppFixture.h"
#include "tests/support/WaitUntil.h"

#include "common/base/ZJsonRead.h"
#include "services/server/ITabletServer.h"

namespace {

// Program options that the server program must hear of reach its mailbox.
TEST_F(AppFixture, ServerOptionsAreStoredAndMailed)
{
    DriverStandIn server(AppConfig::GetMail_Server());
    ASSERT_TRUE(server.IsValid());

    ZSystemSetting::SetRecvAdviseMsg(false);
    ZSystemSetting::EnableFeedback(true);
    // The mails may arrive after the setters return, so the commands are compared only once both
    // are in.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return server.Mails().size() == 2; }));
    EXPECT_EQ(server.Commands(), (std::vector<int>{CMD_SERVER_DisableAdPush, CMD_SERVER_EnableFeedback}));
    EXPECT_FALSE(ZSystemSetting::IsRecvAdviseMsg());
    EXPECT_TRUE(ZSystemSetting::IsEnableFeedback());
}

} // namespace
