// The download record: its JSON and stream forms and its assignment.
#include "services/download/DownFileInfo.h"

#include <QDataStream>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Fills every field with a value of its own, so one that gets lost shows up. The size is above
// 4294967296 and does not fit in 32 bits, and the path and error text hold characters outside
// ASCII.
DownFileInfo Sample()
{
    DownFileInfo info(QStringLiteral("http://host/pack.zip"), QStringLiteral("/tmp/下载/pack.zip"));
    info.nFileSize = 5000000000LL;
    info.nHadDownSize = 1234;
    info.nTime = 1700000000123LL;
    info.nStatus = DownFileInfo::Status_Failed;
    info.strErrMsg = QStringLiteral("连接被拒绝");
    return info;
}

TEST(DownFileInfo, NewRecordIsStampedAndNew)
{
    // The record's time must lie between this reading and one taken after it was made.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const DownFileInfo info(QStringLiteral("http://a/b"), QStringLiteral("/x/b"));
    EXPECT_EQ(info.strURL, QStringLiteral("http://a/b"));
    EXPECT_EQ(info.strFileFullName, QStringLiteral("/x/b"));
    EXPECT_EQ(info.nStatus, DownFileInfo::Status_New);
    EXPECT_EQ(info.nFileSize, 0);
    EXPECT_EQ(info.nHadDownSize, 0);
    EXPECT_GE(info.nTime, before);
    EXPECT_LE(info.nTime, QDateTime::currentMSecsSinceEpoch());
}

TEST(DownFileInfo, JsonRoundTripKeepsEveryField)
{
    const DownFileInfo info = Sample();
    const Json::Value json = info.ToJson();
    const std::vector<std::string> keys = json.getMemberNames();
    // Seven keys for the seven fields compared below; a new field in the JSON form needs a
    // comparison here as well.
    EXPECT_EQ(keys.size(), 7u);
    EXPECT_TRUE(json["nFileSize"].isInt64());
    EXPECT_EQ(json["nFileSize"].asInt64(), 5000000000LL);

    DownFileInfo back;
    ASSERT_TRUE(back.FromJson(json));
    EXPECT_EQ(back.nFileSize, info.nFileSize);
    EXPECT_EQ(back.nHadDownSize, info.nHadDownSize);
    EXPECT_EQ(back.nTime, info.nTime);
    EXPECT_EQ(back.nStatus, info.nStatus);
    EXPECT_EQ(back.strFileFullName, info.strFileFullName);
    EXPECT_EQ(back.strURL, info.strURL);
    EXPECT_EQ(back.strErrMsg, info.strErrMsg);
}

TEST(DownFileInfo, JsonWithoutARequiredKeyIsRefusedWhole)
{
    // These four keys are required. Time, status and error text may be missing, as the next test
    // shows.
    for (const char* key : { "strFileFullName", "strURL", "nFileSize", "nHadDownSize" }) {
        SCOPED_TRACE(key);
        Json::Value json = Sample().ToJson();
        json.removeMember(key);
        // Filled beforehand, so a refusal that had already copied some fields would be noticed.
        DownFileInfo target(QStringLiteral("http://keep"), QStringLiteral("/keep"));
        target.nHadDownSize = 7;
        EXPECT_FALSE(target.FromJson(json));
        EXPECT_EQ(target.strURL, QStringLiteral("http://keep"));
        EXPECT_EQ(target.nHadDownSize, 7);
    }
    DownFileInfo target;
    // A JSON value that is not an object is refused in the same way, not by an exception.
    EXPECT_FALSE(target.FromJson(Json::Value("text")));
}

TEST(DownFileInfo, JsonOptionalKeysAndWrongTypesReadAsAbsent)
{
    Json::Value json = Sample().ToJson();
    json.removeMember("nTime");
    json.removeMember("strErrMsg");
    json["nStatus"] = "two";      // wrong type
    // This key is required, but only its presence counts: with a wrong type the record is still
    // accepted and the value reads as 0.
    json["nHadDownSize"] = Json::Value(Json::arrayValue);
    DownFileInfo back;
    // An absent error text clears the old one and does not leave it standing.
    back.strErrMsg = QStringLiteral("old");
    ASSERT_TRUE(back.FromJson(json));
    EXPECT_EQ(back.nTime, 0);
    EXPECT_EQ(back.nStatus, 0);
    EXPECT_EQ(back.nHadDownSize, 0);
    EXPECT_EQ(back.strErrMsg, QString());
}

// The two ways of copying differ on purpose in this check: assigning to an existing record leaves
// its error text alone, while constructing a record from another takes everything. Replacing one
// form by the other changes what callers see.
TEST(DownFileInfo, AssignmentKeepsTheTargetsErrorTextCopyDoesNot)
{
    const DownFileInfo failed = Sample();
    DownFileInfo target;
    target.strErrMsg = QStringLiteral("mine");
    target = failed;
    EXPECT_EQ(target.strErrMsg, QStringLiteral("mine"));
    EXPECT_EQ(target.nTime, failed.nTime);
    EXPECT_EQ(target.strURL, failed.strURL);
    EXPECT_EQ(target.nStatus, failed.nStatus);

    const DownFileInfo copy(failed);
    EXPECT_EQ(copy.strErrMsg, failed.strErrMsg);
}

TEST(DownFileInfo, StreamFormLeavesTheErrorTextOut)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        Sample().SaveTo(out);
    }
    QDataStream in(bytes);
    DownFileInfo back;
    // The stream holds no error text, so loading must leave this one untouched, unlike loading
    // from JSON.
    back.strErrMsg = QStringLiteral("kept");
    back.LoadFrom(in);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    // Nothing may be left over: the reader has to take exactly the fields the writer put in, in
    // the same order.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back.nFileSize, 5000000000LL);
    EXPECT_EQ(back.nHadDownSize, 1234);
    EXPECT_EQ(back.nTime, 1700000000123LL);
    EXPECT_EQ(back.nStatus, DownFileInfo::Status_Failed);
    EXPECT_EQ(back.strFileFullName, Sample().strFileFullName);
    EXPECT_EQ(back.strURL, Sample().strURL);
    EXPECT_EQ(back.strErrMsg, QStringLiteral("kept"));
}

} // namespace
