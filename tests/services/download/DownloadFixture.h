// Shared set-up of the download tests: a local HTTP server, a scratch folder
// and a record of the download messages on the command bus.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "common/bus/ZCmd.h"
#include "services/download/DownFileInfo.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

// One received message, with the JSON already turned back into a download record. For messages of
// a download item, sender is the address of that item as a number.
struct DownMsg {
    QString name;
    qint64 sender = 0;
    qint64 second = 0;
    DownFileInfo info;
};

class DownMessages : public ICmdMsgHandler {
public:
    void OnCmd(QString name, sCmdParam& param) override
    {
        if (!name.startsWith(QLatin1String("MSG_ZDownItem_")) && name != QLatin1String("ImgDownFinshed"))
            return;
        DownMsg msg;
        msg.name = name;
        msg.sender = param.nParam1;
        msg.second = param.nParam2;
        msg.info.FromJson(param.vParam);
        // Read separately because FromJson refuses a record that lacks a required key and leaves
        // the target as it was; the error text still gets through.
        msg.info.strErrMsg = QString::fromStdString(param.vParam.get("strErrMsg", "").asString());
        list.push_back(msg);
    }
    // Returns copies in order of arrival, so a result does not change when more messages come in.
    std::vector<DownMsg> Of(const char* name) const
    {
        std::vector<DownMsg> out;
        for (const DownMsg& m : list)
            if (m.name == QLatin1String(name))
                out.push_back(m);
        return out;
    }
    int Count(const char* name) const { return int(Of(name).size()); }
    std::vector<DownMsg> list;
};

// Bytes that differ from position to position.
inline QByteArray Pattern(int size)
{
    QByteArray data(size, '\0');
    // Position 0 gives "a", 1 gives "h" and 26 gives "b": the added i / 26 shifts each run of 26,
    // so data moved by a whole run is noticed too. The pattern repeats after 676 bytes.
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + (i * 7 + i / 26) % 26);
    return data;
}

// A file that cannot be opened reads as empty, so a test that cares must check for existence
// separately.
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before any test posts or delivers a command.
        ZCmd::InitCmdObj();
        ASSERT_TRUE(m_server.IsListening());
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Delivers the posted bus commands that are pending now.
    void Deliver() { TestHelper::WaitUntil([] { return ZCmd::PendingCount() == 0; }); }

    LocalHttpServer m_server;
    QTemporaryDir m_dir;
    DownMessages m_msgs;
};
