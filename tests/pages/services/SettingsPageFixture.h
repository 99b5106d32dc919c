// Settings pages against the packed skin, a throw-away "Setting.json", the
// simulated hot-key backend and a URL handler that records what the pages open.
#pragma once

#include "tests/app/PageFixture.h"

#include "common/text/ZTextConvert.h"
#include "model/ZHotKeyMng.h"
#include "platform/PlatformHotKeys.h"
#include "platform/sim/ZSimHotKeys.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/store/StoreSaver.h"
#include "skin/ZButton.h"
#include "skin/ZImgView.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <QDesktopServices>
#include <QFile>
#include <QObject>
#include <QUrl>

// Receives every URL the pages open instead of the system.
class UrlSink : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

class SettingsPageFixture : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        Platform::HotKeys::SetCurrent(std::make_unique<ZSimHotKeys>());
        ZSimHotKeys::Reset();
        ZHotKeyMng::GetInstance();
        for (const char* scheme : {"mailto", "http", "https"})
            QDesktopServices::setUrlHandler(scheme, &m_urls, "Open");
        ZTextConvert::SetCurLangName(QStringLiteral("CN"));
        IDevCfg::LoadFromMemory(R"({"ALL": {}, "ONE": {"Langs": 16}, "TWO": {"Langs": 48}})");
        ZCmd::DropPending();
    }
    void TearDown() override
    {
        for (const char* scheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
        ZHotKeyMng::Release();
        Platform::HotKeys::SetCurrent(nullptr);
        IDevCfg::LoadFromMemory(QByteArray());
        ZTextConvert::SetCurLangName(QStringLiteral("CN"));
        ZCmd::DropPending();
        PageFixture::TearDown();
    }

    // "Setting.json" as stored on disk once the saves asked for landed (null
    // when absent or unreadable).
    static Json::Value Stored()
    {
        EXPECT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        QFile f(ZSystemSetting::FilePath());
        Json::Value v;
        if (!f.open(QIODevice::ReadOnly) || !Json::Reader().parse(f.readAll().toStdString(), v))
            return Json::Value();
        return v;
    }

    // Makes a device of that model current (empty: none).
    static void UseDevice(const QString& type)
    {
        sTabletInfo info;
        info.sDevType = type;
        info.sRDCodeOrg = type;
        DevInterface::SetCurTabletInfo(info);
    }

    UrlSink m_urls;
};
