// The end of the threads that used the network, and the TLS library's
// per-thread state at process exit.
#include "common/bus/ZCmd.h"
#include "common/res/ZTestCfg.h"
#include "services/download/ZNetImgDownLoadCenter.h"
#include "services/download/ZNetImgUI.h"
#include "services/update/ZHttpRequest.h"
#include "services/update/ZNetEnd.h"
#include "services/update/ZUser.h"
#include "tests/services/download/DownloadFixture.h"

#include <QSslSocket>
#include <cstdlib>
#include <gtest/gtest.h>
#include <openssl/crypto.h>

namespace {

// Transfers that never end by themselves: only the end of their threads
// ends them.
class NetEnd : public DownloadTest {
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        m_oldTimeout = ZHttpRequest::DefaultTimeout();
        ZHttpRequest::SetDefaultTimeout(10 * 60 * 1000);
        ZDownItem::SetProbeTimeout(10 * 60 * 1000);
        m_server.SetAnswer("/update.json", LocalHttpServer::Stall());
        m_server.SetAnswer("/pic.png", LocalHttpServer::Stall());
        ZTestCfg::m_vCfg = Json::Value();
        ZTestCfg::m_vCfg["UpdateDescUrl"] = m_server.Url("/update.json").toStdString();
    }
    void TearDown() override
    {
        ZTestCfg::m_vCfg = Json::Value();
        ZHttpRequest::SetDefaultTimeout(m_oldTimeout);
        ZDownItem::SetProbeTimeout(m_oldTimeout);
    }

    int m_oldTimeout = 0;
};

TEST_F(NetEnd, EndsTheUpdateWorkerAndThePictureDownloadsInTheirTransfers)
{
    g_User.CheckUpdate(5, QString());
    ZNetImgDownLoadCenter& pictures = ZNetImgUI::DownLoadCenter();
    pictures.StartDown(m_server.Url("/pic.png"), Path("pic.png"));
    ASSERT_TRUE(m_server.WaitForRequests(2));
    ASSERT_TRUE(g_User.WorkThread().isRunning());
    ASSERT_TRUE(pictures.WorkThread().isRunning());

    ZNetEnd::End();
    EXPECT_TRUE(g_User.WorkThread().isFinished());
    EXPECT_TRUE(pictures.WorkThread().isFinished());

    // Both work again afterwards.
    m_server.SetAnswer("/update.json", LocalHttpServer::Json(""));
    g_User.CheckUpdate(6, QString());
    pictures.StartDown(m_server.Url("/none.png"), Path("none.png"));
    EXPECT_TRUE(m_server.WaitForRequests(4));
    ZNetEnd::End();
    EXPECT_TRUE(g_User.WorkThread().isFinished());
    EXPECT_TRUE(pictures.WorkThread().isFinished());
}

// A thread that used the TLS library ends after its QThread's wait has
// returned: the library's state of that thread is freed by the thread's own
// last steps, never by a clean-up of the library at exit, which would free it
// once more while those steps run.
TEST(NetEndAtExit, TlsLibraryStateIsLeftToTheThreadsThatEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Qt loads and starts the library as for an https transfer.
            if (!QSslSocket::supportsSsl())
                std::_Exit(2);
            OPENSSL_atexit([] { std::_Exit(3); });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
